#include "record/recording_units.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t Second = 1000000000;

FileStatus Changed(std::int64_t modifiedNs, std::int64_t changedNs) {
  FileStatus look;
  look.Regular = true;
  look.Identified = true;
  look.ModifiedNs = modifiedNs;
  look.ChangedNs = changedNs;
  return look;
}

// A look is racy while the later of its two times is within a tick of the file system's clock
// before the build began: a tenth of a second where times are finer than seconds, five seconds
// where both are whole seconds. A time set back does not hide the other.
TEST(RecordingUnitsTest, TellsARacyLookByTheTickOfItsTimes) {
  const std::int64_t start = 1700000000 * Second;
  struct Case {
    const char* what;
    FileStatus look;
    bool racy;
  };
  const Case cases[] = {
      {"changed as the build began", Changed(start - 3, start - 3), true},
      {"changed after the build began", Changed(start + Second / 3, start + Second / 3), true},
      {"changed a twentieth of a second before", Changed(start - Second / 20 + 7, start - Second / 20 + 7), true},
      {"changed half a second before", Changed(start - Second / 2 + 7, start - Second / 2 + 7), false},
      {"written long ago, its status changed just now", Changed(start - 100 * Second + 7, start - 7), true},
      {"its time of writing set ahead", Changed(start + 50 * Second + 7, start - 100 * Second + 7), true},
      {"whole seconds, two seconds before", Changed(start - 2 * Second, start - 2 * Second), true},
      {"whole seconds, six seconds before", Changed(start - 6 * Second, start - 6 * Second), false},
      {"one time whole, two seconds before", Changed(start - 2 * Second, start - 2 * Second + 7), true},
  };
  RebuildRecord fresh;
  StartRecordingUnits(&fresh, nullptr, start);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LookIsRacy(c.look), c.racy);
  }
  StopRecordingUnits();
}

// What a unit built notes is kept once and numbered, whichever room notes it; what it names in
// its events is numbered by its files and pages once the build ends, and a name it rests on
// nothing of makes it one never to be taken.
TEST(RecordingUnitsTest, NumbersAUnitsEventsByWhatItRestsOn) {
  RebuildRecord fresh;
  StartRecordingUnits(&fresh, nullptr, 0);
  FileStatus look = Changed(5 * Second, 5 * Second);
  std::uint32_t first = OpenUnit(ContentDigest(), ContentDigest(), "page.xml", 1, 8, true);
  NoteUnitEvent(UnitEvent::Kind::Input, "head.html");
  NoteFileRead("head.html", true, look, DigestOf("h", 1));
  NoteFileRead("head.html", true, look, DigestOf("h", 1));
  NoteUnitEvent(UnitEvent::Kind::Input, "head.html");
  NoteUnitEvent(UnitEvent::Kind::Page, "a.html");
  NotePageLeft(first, "a.html", &look, DigestOf("a", 1), 0);
  CloseUnit();
  std::uint32_t second = OpenUnit(ContentDigest(), ContentDigest(), "page.xml", 5, 80, true);
  NoteUnitEvent(UnitEvent::Kind::Input, "never.html");
  CloseUnit();
  StopRecordingUnits();
  ASSERT_EQ(fresh.Units.size(), 2u);
  const UnitRecord& built = *fresh.Units[first];
  EXPECT_TRUE(built.Takeable);
  EXPECT_EQ(built.Files.size(), 1u);
  ASSERT_EQ(built.Events.size(), 3u);
  EXPECT_EQ(built.Events[0].What, UnitEvent::Kind::Input);
  EXPECT_EQ(built.Events[1].What, UnitEvent::Kind::Page);
  EXPECT_EQ(built.Events[2].What, UnitEvent::Kind::Written);
  EXPECT_FALSE(fresh.Units[second]->Takeable);
}

}  // namespace
