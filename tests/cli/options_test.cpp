/*
 * Checks how a command line becomes Options, for the builder and for the server. Tables pair
 * argument lists with the fields or the error text they must give, and each row goes through Parse
 * or ParseServer to ParseOptions. The arguments are put into the trace, so that a failure tells
 * which row it came from. Faults come back as text in Options::Error, so wording is compared as
 * strings. The look at the file system is passed in, so the tests can pretend folders and see
 * which words were asked about.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cli/option_hints.h"

namespace {

// The list holds the arguments alone, with no program name before them, so the first word is
// already parsed. For an empty list the count is 0 and data() may be null, so the parser must
// check the count before it reads a word.
Options Parse(const std::vector<const char*>& arguments, const FolderTest& isFolder = {}) {
  return ParseOptions(static_cast<int>(arguments.size()), arguments.data(), isFolder);
}

// A space goes before each argument, so an empty one still shows, as a space with nothing after
// it.
std::string Shown(const std::vector<const char*>& arguments) {
  std::string shown;
  for (const char* argument : arguments)
    shown += std::string(" ") + argument;
  return shown;
}

// A look at the file system that finds the folders "site" and "-C" alone, and keeps the words
// it was asked about.
struct PretendFolders {
  // Kept in the order asked, repeats included, so a test can tell a word looked at twice from one
  // looked at once.
  std::vector<std::string> Asked;
  // The function returned holds a pointer to this object, which must therefore stay in place until
  // the parse has ended; the tests keep it in a named local.
  FolderTest Test() {
    return [this](const char* word) {
      Asked.emplace_back(word);
      return std::strcmp(word, "site") == 0 || std::strcmp(word, "-C") == 0;
    };
  }
};

TEST(Options, ReadsEachOptionInEachOfItsForms) {
  struct Case {
    std::vector<const char*> arguments;
    bool help;
    bool version;
    bool strict;
    std::vector<std::string> directories;
  };
  // After the arguments come help, version, strict and the folders. Folders add up in the order
  // given, whatever their form: "-C a --directory=b -Cc" gives a, b, c. Neither --help nor
  // --version ends the parse, as what stands before and after them is still read.
  const Case cases[] = {
      {{}, false, false, false, {}},
      {{"--help"}, true, false, false, {}},
      {{"-h"}, true, false, false, {}},
      {{"--version"}, false, true, false, {}},
      {{"--strict"}, false, false, true, {}},
      {{"-C", "site"}, false, false, false, {"site"}},
      {{"-Csite"}, false, false, false, {"site"}},
      {{"--directory=site"}, false, false, false, {"site"}},
      {{"--directory", "site"}, false, false, false, {"site"}},
      // A folder is taken as it stands, even one that looks like an option.
      {{"-C", "--strict"}, false, false, false, {"--strict"}},
      {{"-C", "a", "--directory=b", "-Cc"}, false, false, false, {"a", "b", "c"}},
      {{"--strict", "-C", "a b", "--help", "--version"}, true, true, true, {"a b"}},
      {{"--"}, false, false, false, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments)
      shown += std::string(" ") + argument;
    SCOPED_TRACE(shown);
    Options options = Parse(c.arguments);
    EXPECT_EQ(options.Error, "");
    EXPECT_EQ(options.Help, c.help);
    EXPECT_EQ(options.Version, c.version);
    EXPECT_EQ(options.Strict, c.strict);
    EXPECT_EQ(options.Directories, c.directories);
  }
}

TEST(Options, ReadsTheValuesOfTheOptionsThatTakeOne) {
  struct Case {
    std::vector<const char*> arguments;
    int jobs;
    const char* depfile;
    const char* target;
  };
  // Jobs reads 0 where no count was given, which cannot be mistaken for a count, as the range
  // begins at 1. "064" is read as decimal and gives 64, where octal would give 52. The word after
  // --depfile is its file even when it looks like an option, and --depfile-target may come before
  // the --depfile it belongs to.
  const Case cases[] = {
      {{"-j", "1"}, 1, "", ""},
      {{"-j4"}, 4, "", ""},
      {{"--jobs=8"}, 8, "", ""},
      {{"--jobs", "2"}, 2, "", ""},
      // The top of the range is taken, in each form.
      {{"-j", "64"}, 64, "", ""},
      {{"-j64"}, 64, "", ""},
      {{"--jobs=64"}, 64, "", ""},
      {{"-j", "064"}, 64, "", ""},
      {{"--depfile=site.d"}, 0, "site.d", ""},
      {{"--depfile", "site.d"}, 0, "site.d", ""},
      {{"--depfile", "--strict"}, 0, "--strict", ""},
      {{"--depfile=d", "--depfile-target=stamp"}, 0, "d", "stamp"},
      {{"--depfile-target", "stamp", "--depfile", "d"}, 0, "d", "stamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    Options options = Parse(c.arguments);
    EXPECT_EQ(options.Error, "");
    EXPECT_EQ(options.Jobs, c.jobs);
    EXPECT_EQ(options.Depfile, c.depfile);
    EXPECT_EQ(options.DepfileTarget, c.target);
  }
}

TEST(Options, RefusesAValueOutOfItsRange) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // The message names the option in the form typed, "-j" or "--jobs", without its value. The word
  // after "-j" is its value even when it begins with a dash, so "-1" is out of range and not an
  // unknown option. A value that is missing and one that is empty are told alike. A target without
  // a depfile can be told only once the whole line is read, since --depfile may still follow it.
  const Case cases[] = {
      {{"-j", "65"}, "pagebuilder: option '-j' takes a count of threads from 1 to 64, not '65'"},
      {{"-j65"}, "pagebuilder: option '-j' takes a count of threads from 1 to 64, not '65'"},
      {{"--jobs=65"},
       "pagebuilder: option '--jobs' takes a count of threads from 1 to 64, not '65'"},
      {{"-j", "0"}, "pagebuilder: option '-j' takes a count of threads from 1 to 64, not '0'"},
      {{"-j", "640"}, "pagebuilder: option '-j' takes a count of threads from 1 to 64, not '640'"},
      {{"-j", "-1"}, "pagebuilder: option '-j' takes a count of threads from 1 to 64, not '-1'"},
      {{"-j", "4x"}, "pagebuilder: option '-j' takes a count of threads from 1 to 64, not '4x'"},
      {{"-j"}, "pagebuilder: option '-j' needs a count of threads"},
      {{"--jobs="}, "pagebuilder: option '--jobs' needs a count of threads"},
      {{"--depfile="}, "pagebuilder: option '--depfile' needs a file"},
      {{"--depfile", ""}, "pagebuilder: option '--depfile' needs a file"},
      {{"--depfile"}, "pagebuilder: option '--depfile' needs a file"},
      {{"--depfile=d", "--depfile-target="}, "pagebuilder: option '--depfile-target' needs a name"},
      {{"--depfile-target=stamp"},
       "pagebuilder: option '--depfile-target' names the target of a depfile: give --depfile "
       "too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    Options options = Parse(c.arguments);
    // The whole text is compared, so a change of wording or of the pointer to help must be made
    // here too.
    EXPECT_EQ(options.Error, std::string(c.error) + "; see 'pagebuilder --help'");
  }
}

// A long option may be shortened to a beginning that no other long option shares.
TEST(Options, TakesAnUnambiguousBeginningOfALongOption) {
  struct Case {
    std::vector<const char*> arguments;
    // What the same command line spelled out in full gives.
    std::vector<const char*> inFull;
  };
  // These rows depend on which long options exist: a second one beginning with "--s", "--q" or
  // "--j" would make the short form here ambiguous. "--di" is enough for --directory because the
  // depfile options share only "--d" with it. "--depfile-" goes past the whole name of --depfile,
  // so it can only begin --depfile-target.
  const Case cases[] = {
      {{"--dir=blog"}, {"--directory=blog"}},
      {{"--dir", "blog"}, {"--directory", "blog"}},
      {{"--di=a", "--directory=b"}, {"--directory=a", "--directory=b"}},
      {{"--str"}, {"--strict"}},
      {{"--s"}, {"--strict"}},
      {{"--keep"}, {"--keep-unchanged"}},
      {{"--q"}, {"--quiet"}},
      {{"--wat"}, {"--watch"}},
      {{"--pr"}, {"--prune"}},
      {{"--j=3"}, {"--jobs=3"}},
      {{"--jo", "64"}, {"--jobs", "64"}},
      {{"--he"}, {"--help"}},
      {{"--vers"}, {"--version"}},
      // An option's whole name is that option, even where it begins a longer one.
      {{"--depfile=d"}, {"--depfile=d"}},
      {{"--depfile", "d", "--depfile-t", "stamp"}, {"--depfile=d", "--depfile-target=stamp"}},
      {{"--depfile-=d", "--depfile=e"}, {"--depfile-target=d", "--depfile=e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    Options options = Parse(c.arguments);
    Options inFull = Parse(c.inFull);
    // The full spelling must parse without a fault; otherwise two lines refused alike would match
    // in the fields below and prove nothing.
    EXPECT_EQ(inFull.Error, "");
    EXPECT_EQ(options.Error, "");
    // The fields are compared one by one, so a field added to Options is covered here only once it
    // has a line of its own.
    EXPECT_EQ(options.Directories, inFull.Directories);
    EXPECT_EQ(options.Strict, inFull.Strict);
    EXPECT_EQ(options.KeepUnchanged, inFull.KeepUnchanged);
    EXPECT_EQ(options.Quiet, inFull.Quiet);
    EXPECT_EQ(options.Watch, inFull.Watch);
    EXPECT_EQ(options.Prune, inFull.Prune);
    EXPECT_EQ(options.Jobs, inFull.Jobs);
    EXPECT_EQ(options.Help, inFull.Help);
    EXPECT_EQ(options.Version, inFull.Version);
    EXPECT_EQ(options.Depfile, inFull.Depfile);
    EXPECT_EQ(options.DepfileTarget, inFull.DepfileTarget);
  }
}

// A shortened option is told by its whole name; one that could be several, with each.
TEST(Options, TellsAShortenedOptionByItsWholeName) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // An ambiguous word is quoted as typed, value and all, since no option was settled on. Once one
  // is, later faults use its whole name: "--str=yes" is told as '--strict'. "--directoryx" is
  // longer than the option, so it does not shorten it, but with one letter too many it is close
  // enough for a hint. "--Dir" gets none: letter case aside, it still lacks six letters of
  // --directory.
  const Case cases[] = {
      {{"--dep=x"},
       "pagebuilder: option '--dep=x' is ambiguous (could be '--depfile' or '--depfile-target')"},
      {{"--d", "blog"},
       "pagebuilder: option '--d' is ambiguous (could be '--directory', '--depfile' or "
       "'--depfile-target')"},
      {{"--str=yes"}, "pagebuilder: option '--strict' takes no value"},
      {{"--he="}, "pagebuilder: option '--help' takes no value"},
      {{"--dir"}, "pagebuilder: option '--directory' needs a folder"},
      {{"--dir="}, "pagebuilder: option '--directory' needs a folder"},
      {{"--jo=65"}, "pagebuilder: option '--jobs' takes a count of threads from 1 to 64, not '65'"},
      {{"--depfile-t=stamp"},
       "pagebuilder: option '--depfile-target' names the target of a depfile: give --depfile "
       "too"},
      // Only a long option is shortened, only from its start, and only in its own letters.
      {{"--"}, ""},
      {{"--=x"}, "pagebuilder: unknown option '--=x'"},
      {{"-dir=blog"}, "pagebuilder: unknown option '-dir=blog'"},
      {{"--rect"}, "pagebuilder: unknown option '--rect'"},
      {{"--Dir=blog"}, "pagebuilder: unknown option '--Dir=blog'"},
      {{"--directoryx=blog"},
       "pagebuilder: unknown option '--directoryx=blog' (did you mean '--directory'?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    // The pointer to help is joined only to rows that expect a fault; "--" by itself must leave
    // the error empty.
    std::string expected =
        *c.error != '\0' ? std::string(c.error) + "; see 'pagebuilder --help'" : "";
    EXPECT_EQ(Parse(c.arguments).Error, expected);
  }
}

TEST(Options, NamesWhatItCannotFollowAndPointsAtHelp) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // Short options are not joined: "-hv" is one unknown word, not -h followed by another option. A
  // lone "-" is an argument, and so is "--help" once "--" has ended the options. "--help=" is
  // refused although nothing follows the "=", as the sign alone counts as giving a value.
  const Case cases[] = {
      {{"--frobnicate"}, "pagebuilder: unknown option '--frobnicate'"},
      {{"-x"}, "pagebuilder: unknown option '-x'"},
      {{"-hv"}, "pagebuilder: unknown option '-hv'"},
      {{"--helpme"}, "pagebuilder: unknown option '--helpme'"},
      {{"site"}, "pagebuilder: unexpected argument 'site'"},
      {{"-"}, "pagebuilder: unexpected argument '-'"},
      {{"--", "--help"}, "pagebuilder: unexpected argument '--help'"},
      {{"-C"}, "pagebuilder: option '-C' needs a folder"},
      {{"-C", ""}, "pagebuilder: option '-C' needs a folder"},
      {{"--strict", "--directory"}, "pagebuilder: option '--directory' needs a folder"},
      {{"--directory="}, "pagebuilder: option '--directory' needs a folder"},
      {{"--strict=yes"}, "pagebuilder: option '--strict' takes no value"},
      {{"--help="}, "pagebuilder: option '--help' takes no value"},
      {{"--version=2"}, "pagebuilder: option '--version' takes no value"},
      // The first fault is told, even beside --help.
      {{"--help", "one", "--two"}, "pagebuilder: unexpected argument 'one'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments)
      shown += std::string(" ") + argument;
    SCOPED_TRACE(shown);
    std::string error = Parse(c.arguments).Error;
    // rfind from position 0 can match only at the start, so this asks whether the error begins
    // with the row's text. Words between that text and the pointer to help, such as a hint, would
    // not fail it.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    const std::string seeHelp = "; see 'pagebuilder --help'";
    // This must stop the test: for a shorter error the subtraction below would wrap round, and
    // substr would throw.
    ASSERT_GE(error.size(), seeHelp.size());
    EXPECT_EQ(error.substr(error.size() - seeHelp.size()), seeHelp);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, HintsAtTheOptionASlipIsOf) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  // The hint stands between the fault and the pointer to help. The typed word is quoted with its
  // value but the hint is the bare name, so "--directroy=site" leads to '--directory'. "-version"
  // is a single edit away, one dash short.
  const Case cases[] = {
      {{"-c", "site"}, "pagebuilder: unknown option '-c' (did you mean '-C'?)"},
      {{"--strcit"}, "pagebuilder: unknown option '--strcit' (did you mean '--strict'?)"},
      {{"--keep-unchaged"},
       "pagebuilder: unknown option '--keep-unchaged' (did you mean '--keep-unchanged'?)"},
      {{"--Help"}, "pagebuilder: unknown option '--Help' (did you mean '--help'?)"},
      {{"-version"}, "pagebuilder: unknown option '-version' (did you mean '--version'?)"},
      {{"--directroy=site"},
       "pagebuilder: unknown option '--directroy=site' (did you mean '--directory'?)"},
      // Nothing is hinted at when nothing is close.
      {{"-x"}, "pagebuilder: unknown option '-x'"},
      {{"-hv"}, "pagebuilder: unknown option '-hv'"},
      {{"--frobnicate"}, "pagebuilder: unknown option '--frobnicate'"},
      // Two edits from an option are too far for a hint.
      {{"--srxict"}, "pagebuilder: unknown option '--srxict'"},
      {{"--scritt"}, "pagebuilder: unknown option '--scritt'"},
      // The first fault is told, with its own hint.
      {{"--strict", "--verison", "-c"},
       "pagebuilder: unknown option '--verison' (did you mean '--version'?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    EXPECT_EQ(Parse(c.arguments).Error, std::string(c.error) + "; see 'pagebuilder --help'");
  }
}

// Each option the usage text lists is hinted at, with no list of names but that one.
TEST(Options, HintsAtEachListedOption) {
  // Each slip must lead back to its own option. An option added in both letter cases, such as "-x"
  // and "-X", would fail here, as the slip of one would be the other.
  for (std::string name : OptionNames()) {
    std::string slip = name;
    // A short option's letter in the other case; a long option's first letter dropped (its
    // last dropped would be a beginning of it, which is taken for the option).
    if (slip.size() == 2) {
      // The character classification functions are undefined for negative values other than EOF,
      // which a plain char can hold, hence the cast. "-C" becomes "-c", and "-h" becomes "-H".
      const int letter = static_cast<unsigned char>(slip[1]);
      slip[1] =
          static_cast<char>(std::isupper(letter) ? std::tolower(letter) : std::toupper(letter));
    } else {
      // Index 2 is the first letter after the two dashes: "--strict" becomes "--trict".
      slip.erase(2, 1);
    }
    SCOPED_TRACE(slip);
    std::string error = Parse({slip.c_str()}).Error;
    EXPECT_EQ(error, "pagebuilder: unknown option '" + slip + "' (did you mean '" + name +
                         "'?); see 'pagebuilder --help'");
  }
}

TEST(Options, HintsAtMinusCOnlyForAWordThatNamesAFolder) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
    // The words parsing asked about.
    std::vector<std::string> asked;
  };
  // The words asked about are compared as well as the error, so a needless look at the file system
  // fails a row even when its message is right. In the last row the unknown option is told first,
  // and "site" is never asked about.
  const Case cases[] = {
      {{"site"},
       "pagebuilder: unexpected argument 'site' (to build in a folder, use -C site)",
       {"site"}},
      {{"blog"}, "pagebuilder: unexpected argument 'blog'", {"blog"}},
      // After "--", "-C" is a word: the hint fits only where a folder bears that name.
      {{"--", "-C"},
       "pagebuilder: unexpected argument '-C' (to build in a folder, use -C -C)",
       {"-C"}},
      {{"--", "--strict"}, "pagebuilder: unexpected argument '--strict'", {"--strict"}},
      // Only the first stray word is looked for, and never what -C names.
      {{"-C", "site", "blog", "site"}, "pagebuilder: unexpected argument 'blog'", {"blog"}},
      {{"--frobnicate", "site"}, "pagebuilder: unknown option '--frobnicate'", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    // Made anew for each row, so that words asked about in one do not show up in the next.
    PretendFolders folders;
    EXPECT_EQ(Parse(c.arguments, folders.Test()).Error,
              std::string(c.error) + "; see 'pagebuilder --help'");
    EXPECT_EQ(folders.Asked, c.asked);
  }
  // Without the test, no word is taken for a folder.
  EXPECT_EQ(Parse({"site"}).Error,
            "pagebuilder: unexpected argument 'site'; see 'pagebuilder --help'");
  // A command line that can be followed asks about nothing.
  PretendFolders folders;
  // The pretended system would find "site", but as the value of -C it is taken without a look.
  EXPECT_EQ(Parse({"-C", "site", "--strict"}, folders.Test()).Error, "");
  EXPECT_TRUE(folders.Asked.empty());
}

TEST(Options, TheVersionIsOneLineOfTheProgramsNameAndNumbers) {
  std::string version = VersionText();
  ASSERT_EQ(version.rfind("pagebuilder ", 0), 0u) << version;
  // "pagebuilder " is 12 characters long, so this leaves the number alone; the assertion above
  // makes sure that the text is long enough to cut.
  std::string number = version.substr(12);
  EXPECT_FALSE(number.empty());
  // Together with the count of dots below, this lets "1.2.3" through and turns away "1.2",
  // "1.2.3-beta" and a text that ends its line.
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << version;
}

TEST(Options, TheUsageTextNamesTheFilesAndTheManualPage) {
  std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: pagebuilder [OPTION]...\n", 0), 0u);
  for (const char* part : {"page.xml", "template.xml", "Exit status", "man pagebuilder"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // The usage text ends its own last line, unlike the version text, whose check above leaves no
  // room for a newline.
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace

namespace {

// The program is the fourth parameter, so the folder test is passed empty to reach it; a stray
// word such as "site" therefore gets no hint at -C in these tests.
Options ParseServer(const std::vector<const char*>& arguments) {
  return ParseOptions(static_cast<int>(arguments.size()), arguments.data(), {}, Program::Server);
}

TEST(ServerOptions, ReadsThePortAndTheAddressInEachForm) {
  struct Case {
    std::vector<const char*> arguments;
    int port;
    const char* bind;
  };
  // A port that was not given reads -1, because 0 is itself a port the option takes. Both ends of
  // the range, 0 and 65535, are tried. The colons of "::1" are part of the value and pass through
  // whole. The short options -q and -C work here as they do for the builder.
  const Case cases[] = {
      {{}, -1, ""},
      {{"--port=8080"}, 8080, ""},
      {{"--port", "0"}, 0, ""},
      {{"--port=65535", "--bind=::1"}, 65535, "::1"},
      {{"--bind", "127.0.0.2", "-q", "-C", "site"}, -1, "127.0.0.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    Options options = ParseServer(c.arguments);
    EXPECT_EQ(options.Error, "");
    EXPECT_EQ(options.Port, c.port);
    EXPECT_EQ(options.Bind, c.bind);
  }
}

// The server's faults name the server and its help; what is the builder's alone, and what
// is a port, are told as the builder tells its own.
TEST(ServerOptions, TellsWhatItCannotFollowAsItsOwn) {
  // Ends the message for options that the server recognizes but refuses; they are told with this
  // reason, not as unknown.
  const std::string notHere =
      " is not for pagebuilder-serve, which always watches, leaves unchanged pages alone and "
      "ends only when interrupted";
  struct Case {
    std::vector<const char*> arguments;
    // A string and not a pointer as in the other tables: some rows are joined from two parts when
    // the test runs, and a pointer would be left without its text.
    std::string error;
  };
  // "-q" is accepted, so the fault in its row is the option after it. "80a" is refused whole, not
  // read as 80. "--prot" and "--bnid" each swap two neighbouring letters, which counts as one
  // edit, so both get a hint.
  const Case cases[] = {
      {{"--watch"}, "option '--watch'" + notHere},
      {{"--strict"}, "option '--strict'" + notHere},
      {{"-q", "--keep-unchanged"}, "option '--keep-unchanged'" + notHere},
      {{"--port=65536"}, "option '--port' takes a port from 0 to 65535, not '65536'"},
      {{"--port=80a"}, "option '--port' takes a port from 0 to 65535, not '80a'"},
      {{"--port"}, "option '--port' needs a port"},
      {{"--bind="}, "option '--bind' needs an address"},
      {{"--prot=80"}, "unknown option '--prot=80' (did you mean '--port'?)"},
      {{"--bnid=::1"}, "unknown option '--bnid=::1' (did you mean '--bind'?)"},
      {{"site"}, "unexpected argument 'site'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.arguments));
    // The rows leave out the program's name and the pointer to help, which are the same for each
    // fault and must both name the server.
    EXPECT_EQ(ParseServer(c.arguments).Error,
              "pagebuilder-serve: " + c.error + "; see 'pagebuilder-serve --help'");
  }
  // The builder has no such options.
  EXPECT_EQ(Parse({"--port=80"}).Error,
            "pagebuilder: unknown option '--port=80'; see 'pagebuilder --help'");
  // Neither error carries a hint, so the builder must not draw its hints from the server's
  // options.
  EXPECT_EQ(Parse({"--bind=::1"}).Error,
            "pagebuilder: unknown option '--bind=::1'; see 'pagebuilder --help'");
}

TEST(ServerOptions, HelpAndVersionNameTheServer) {
  std::string usage = UsageText(Program::Server);
  EXPECT_EQ(usage.rfind("Usage: pagebuilder-serve [OPTION]...\n", 0), 0u);
  EXPECT_NE(usage.find("man pagebuilder-serve"), std::string::npos);
  // The forms of each listed option must stand in the usage text letter for letter, so the list
  // and the text cannot drift apart.
  for (const OptionHelp& option : OptionList(Program::Server))
    EXPECT_NE(usage.find(option.Forms), std::string::npos) << option.Forms;
  // The search covers the whole text, so even a sentence telling that the server lacks one of
  // these would fail.
  for (const char* absent : {"--strict", "--watch", "--keep-unchanged"})
    EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
  // The builder's name also begins the server's, so the space after each name is what tells the
  // two apart: "pagebuilder " does not match a text that begins with "pagebuilder-serve".
  EXPECT_EQ(VersionText(Program::Server).rfind("pagebuilder-serve ", 0), 0u);
  EXPECT_EQ(VersionText(Program::Builder).rfind("pagebuilder ", 0), 0u);
}

}  // namespace
