#include "cli/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

Options Parse(const std::vector<const char*>& arguments) {
  return ParseOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(Options, ReadsEachOptionInEachOfItsForms) {
  struct Case {
    std::vector<const char*> arguments;
    bool help;
    bool version;
    bool strict;
    std::vector<std::string> directories;
  };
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

TEST(Options, NamesWhatItCannotFollowAndPointsAtHelp) {
  struct Case {
    std::vector<const char*> arguments;
    const char* error;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "pagebuilder: unknown option '--frobnicate'"},
      {{"-x"}, "pagebuilder: unknown option '-x'"},
      {{"-hv"}, "pagebuilder: unknown option '-hv'"},
      {{"--helpme"}, "pagebuilder: unknown option '--helpme'"},
      {{"site"}, "pagebuilder: unexpected argument 'site' (to build in a folder, use -C site)"},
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
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    const std::string seeHelp = "; see 'pagebuilder --help'";
    ASSERT_GE(error.size(), seeHelp.size());
    EXPECT_EQ(error.substr(error.size() - seeHelp.size()), seeHelp);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(Options, TheVersionIsOneLineOfTheProgramsNameAndNumbers) {
  std::string version = VersionText();
  ASSERT_EQ(version.rfind("pagebuilder ", 0), 0u) << version;
  std::string number = version.substr(12);
  EXPECT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << version;
}

TEST(Options, TheUsageTextNamesTheFilesAndTheManualPage) {
  std::string usage = UsageText();
  EXPECT_EQ(usage.rfind("Usage: pagebuilder [OPTION]...\n", 0), 0u);
  for (const char* part : {"page.xml", "template.xml", "Exit status", "man pagebuilder"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
