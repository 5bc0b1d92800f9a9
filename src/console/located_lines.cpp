/*
 * Builds the text of the lines that tell where a problem lies, in the form "FILE:LINE:COLUMN:
 * error: message", with an indented hint line below where one is found. Nothing is printed here:
 * each Explain function returns its lines as a string, or an empty one until ExplainProblems has
 * switched explaining on. Places of entries and templates come from the walk's shared state, so
 * those functions must be called while the entry at fault is still being handled. Those places
 * also pass through MarkPlace, while the reader's own line numbers are written out directly.
 */
#include "console/located_lines.h"

#include <iterator>
#include <unordered_set>
#include <vector>

#include "console/place_marks.h"
#include "console/source_lines.h"
#include "hints/name_slips.h"

namespace {

// Only the thread that builds the pages tells problems.
bool& Explaining() {
  static bool explaining = false;
  return explaining;
}

std::string Quoted(const std::string& name) {
  return "'" + name + "'";
}

// "FILE:LINE:COLUMN", "FILE" when the line is not known, "pagebuilder" with no file.
std::string Where(const std::string& file, long long line, long long column) {
  if (file.empty())
    return "pagebuilder";
  // Lines count from 1, so 0 stands for a line not known, and the column is then dropped too:
  // ("a.xml", 0, 0) gives "a.xml", while ("a.xml", 3, 5) gives "a.xml:3:5".
  if (line <= 0)
    return file;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// Line and column start at 0, so a place without a file or an offset skips the lookup and comes
// out as the bare file name, or as "pagebuilder" when the file is empty too.
std::string WhereIsText(const EntryPlace& place) {
  long long line = 0;
  long long column = 0;
  if (!place.File.empty() && place.Offset != NoOffset)
    LineAndColumn(place.File, place.Size, place.Offset, line, column);
  return Where(place.File, line, column);
}

// A place named within a hint, which an editor must not take for the place of a line of its
// own, as it would "FILE:LINE:" anywhere in a line: "template.xml, line 3".
std::string WithinText(const EntryPlace& place) {
  long long line = 0;
  long long column = 0;
  if (!place.File.empty() && place.Offset != NoOffset &&
      LineAndColumn(place.File, place.Size, place.Offset, line, column))
    return place.File + ", line " + std::to_string(line);
  return place.File;
}

std::string WhereIs(const EntryPlace& place) {
  // MarkPlace gets the place as well as its finished text, and the form, which must be the one the
  // text was written in. Lines about entries and templates go through here or Within, not straight
  // to the text functions.
  return MarkPlace(place, PlaceForm::Where, WhereIsText(place));
}

std::string Within(const EntryPlace& place) {
  return MarkPlace(place, PlaceForm::Within, WithinText(place));
}

std::string Line(const std::string& where, const char* kind, const std::string& message) {
  return where + ": " + kind + ": " + message + "\n";
}

std::string Hint(const std::string& hint) {
  return hint.empty() ? std::string() : "  hint: " + hint + "\n";
}

std::string WithReason(const std::string& message, const std::string& reason) {
  return reason.empty() ? message : message + ": " + reason;
}

// The nodes of the templates that a name could be meant for: the first of each name, in pre-order.
void TemplateNames(const XNode& node, std::unordered_set<std::string>& seen,
                   std::vector<std::string>& names, std::vector<const XNode*>& nodes) {
  // The insert succeeds only for a name not met before. Name and node are then added together,
  // which keeps the two lists in step, so that an index found in one serves for the other. Names
  // differing in letter case count as different.
  if (seen.insert(node.Name.Chars).second) {
    names.emplace_back(node.Name.Chars);
    nodes.push_back(&node);
  }
  for (int i = 0; i != node.SubNodes.MemberCount; ++i)
    TemplateNames(node.SubNodes[i], seen, names, nodes);
}

}  // namespace

// Gives the bare text of a place in either form, without passing it through MarkPlace as WhereIs
// and Within do.
std::string PlaceText(const EntryPlace& place, PlaceForm form) {
  return form == PlaceForm::Within ? WithinText(place) : WhereIsText(place);
}

void ExplainProblems(bool explain) {
  Explaining() = explain;
}

bool ExplainingProblems() {
  return Explaining();
}

std::string ExplainAtEntry(const std::string& message, const std::string& reason,
                           const std::string& hint) {
  if (!Explaining())
    return "";
  return Line(WhereIs(CurrentEntryPlace()), "error", WithReason(message, reason)) + Hint(hint);
}

std::string ExplainAt(const EntryPlace& place, const std::string& message,
                      const std::string& reason) {
  if (!Explaining())
    return "";
  return Line(WhereIs(place), "error", WithReason(message, reason));
}

std::string ExplainWithoutPlace(const char* file, const std::string& message) {
  if (!Explaining())
    return "";
  return Line(file != nullptr ? file : "pagebuilder", "error", message);
}

std::string ExplainUnknownTemplate(const std::string& message, const char* name) {
  if (!Explaining())
    return "";
  // The entries that are no templates come first, so that <Page> is hinted at as the page
  // entry it was meant to be.
  const char* kinds[] = {"page", "more", "include"};
  const char* kindWords[] = {"the entry that builds a page", "the entry that walks a further page file",
                             "the entry that copies a file into the page"};
  // The three entry kinds take indexes 0 to 2 with null nodes, and the templates follow from index
  // 3. The loops below rely on that 3, so a kind added here must change it there as well.
  std::vector<std::string> names(std::begin(kinds), std::end(kinds));
  std::vector<const XNode*> nodes(names.size(), nullptr);
  std::unordered_set<std::string> seen;
  if (const XNode* templates = PlacedTemplates())
    TemplateNames(*templates, seen, names, nodes);
  std::string hint;
  if (std::string(name) == "page") {
    // The page entry itself found no template to lay it out.
    hint = "every page is laid out by the template named 'page', and template.xml has none";
    // Starts past the entry kinds, as the first of them is "page" itself and has no node to place.
    // The first template at no edits from "page", such as "Page", is the one named.
    for (std::size_t i = 3; i < names.size(); ++i) {
      if (SlipEdits(names[i], "page") == 0) {
        hint += "; " + Quoted(names[i]) + " (" + Within(TemplatePlace(nodes[i])) +
                ") differs in letter case";
        break;
      }
    }
  } else {
    std::string meant = ClosestName(name, names);
    // No close name leaves `meant` empty, so the loop never runs and no hint is written. The first
    // match wins: a template named like an entry kind is listed again after it, but the kind is
    // the one hinted at.
    for (std::size_t i = 0; i < names.size() && !meant.empty(); ++i) {
      if (names[i] != meant)
        continue;
      if (i < 3)
        hint = "did you mean " + Quoted(meant) + ", " + kindWords[i] + "?";
      else
        hint = "did you mean the template " + Quoted(meant) + " (" +
               Within(TemplatePlace(nodes[i])) + ")?";
      break;
    }
  }
  return ExplainAtEntry(message, "", hint);
}

std::string ExplainMissingAttribute(const std::string& message, const char* attribute) {
  if (!Explaining())
    return "";
  // An attribute of the entry that is a slip of the one it lacks.
  std::string hint;
  // No entry is at hand when none is being handled, or when the one handled was placed without its
  // tree being read. The message then goes out without a hint.
  if (XNode* entry = CurrentEntry()) {
    std::vector<std::string> names;
    for (int i = 0; i != entry->Elements.MemberCount; ++i)
      names.emplace_back(entry->Elements[i].Name.Chars);
    std::string typed = ClosestName(attribute, names);
    if (!typed.empty())
      hint = "the entry has " + Quoted(typed) + ": did you mean " + Quoted(attribute) + "?";
  }
  return ExplainAtEntry(message, "", hint);
}

std::string ExplainPasteOfNothing(XNode* entry, const XNode* directive, const char* attribute) {
  if (!Explaining())
    return "";
  std::vector<std::string> names;
  for (int i = 0; i != entry->Elements.MemberCount; ++i)
    names.emplace_back(entry->Elements[i].Name.Chars);
  // A close name among the entry's own attributes suggests a misspelling. Without one, the
  // attribute may have been left out on purpose, so the hint shows how to make the paste
  // conditional.
  std::string meant = ClosestName(attribute, names);
  std::string hint =
      meant.empty()
          ? "when the attribute may be left out, put the paste in <if value=\"" +
                std::string(attribute) + "\"> ... </if>"
          : "did you mean " + Quoted(meant) + "?";
  std::string message = "entry " + Quoted(entry->Name.Chars) + " has no attribute " +
                        Quoted(attribute) + ", which the paste at " +
                        WhereIs(TemplatePlace(directive)) + " writes; nothing is written there";
  // The line points at the entry, and the paste's place in template.xml stands inside the message.
  return Line(WhereIs(CurrentEntryPlace()), "warning", message) + Hint(hint);
}

std::string ExplainReadLine(const char* name, const std::string& message, long long line,
                            long long column, bool endsEarly, bool moreAfterRoot,
                            const MarkupPlaces* places) {
  if (!Explaining())
    return "";
  std::string lines = Line(Where(name, line, column), "error", message);
  if (places == nullptr)
    return lines;
  const TextPlace& stray = places->Stray;
  auto at = [name](const TextPlace& place) { return Where(name, place.Line, place.Column); };
  // In "<a><b></a>" the tag "</a>" closes b, so a is still open at the end of the file. The error
  // points at a, and the warning at the "</a>" that closed b instead.
  if (endsEarly && places->Unclosed.Known) {
    const TextPlace& unclosed = places->Unclosed;
    if (places->UnclosedInStartTag)
      lines += Line(at(unclosed), "error",
                    "the start tag of the node " + Quoted(unclosed.Name) +
                        " begun here never ends") +
               Hint("a quoted value without its closing quote, or an attribute without its '=', "
                    "runs on to the end of the file");
    else
      lines += Line(at(unclosed), "error",
                    "the node " + Quoted(unclosed.Name) + " opened here is never closed");
    // The closing tag that closed it instead, as every closing tag closes the innermost node.
    if (stray.Known && places->StrayCloses.Known)
      lines += Line(at(stray), "warning",
                    "'</" + stray.Name + ">' closes the node " +
                        Quoted(places->StrayCloses.Name) + " opened at line " +
                        std::to_string(places->StrayCloses.Line));
  }
  if (moreAfterRoot && places->RootClose.Known) {
    lines += Line(at(places->RootClose), "error",
                  "the root node closes here, at '</" + places->RootClose.Name + ">'");
    // In "<r><a></x></a></r>" the tag "</x>" closes a, so "</a>" closes the root and "</r>" is
    // left over. The error points at "</a>", where the root ended, and this hint leads back to
    // "</x>", where the tags first went out of step.
    if (stray.Known && places->StrayCloses.Known)
      lines += Hint("'</" + stray.Name + ">' at line " + std::to_string(stray.Line) +
                    " has no opening tag of its own: it closed the node " +
                    Quoted(places->StrayCloses.Name) + " of line " +
                    std::to_string(places->StrayCloses.Line) +
                    ", and each closing tag after it closed the node around the one it names");
  }
  return lines;
}
