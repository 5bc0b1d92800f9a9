#pragma once

#include "identity/file_identity.h"

// The page files being read, outermost first: a `more` of a file that is being read already
// would never end, so it is caught, however its name reaches the file. (The pages being
// written are the page output's to tell: see IsBeingWritten.)

// Marks the file `path` as being read for as long as it lives. Instances nest like the walk.
class FileBeingRead {
 public:
  explicit FileBeingRead(const char* path);
  FileBeingRead(const FileBeingRead&) = delete;
  FileBeingRead& operator=(const FileBeingRead&) = delete;
  ~FileBeingRead();
};

// True when `path` names a file being read, at any depth, however either name reaches it
// (./a.xml and a.xml, links, a folder bound onto another; see SameFile).
bool IsBeingRead(const char* path);

// The markup files this build has read (template.xml, page.xml, each more file read so far):
// a page written over one would replace the source of the site with a page, so such a page is
// refused, under whatever name it reaches the file.

// Notes that the build read the markup file `path`.
void NoteMarkupFileRead(const char* path);

// Whether `identity` is of a markup file this build has read.
bool IsMarkupFileRead(const FileIdentity& identity);

// Forgets the markup files read, at the start of a build.
void ForgetMarkupFilesRead();

// The list of pages that pruning keeps, in a build that keeps one: a page written over it
// would lose what the builds before wrote, so such a page is refused too, under whatever name
// it reaches the file, made yet or not.

// Notes, at the start of a build, that the build keeps the list at `path` (null for none).
void NotePageList(const char* path);

// Whether `identity` is of the list the build keeps.
bool IsPageList(const FileIdentity& identity);

// The record of the builds before, in a build that reads or writes it: a page written over it
// would lose what the builds remember, so such a page is refused as well.

// Notes, at the start of a build, that the build keeps its record at `path` (null for none).
void NoteRecordFile(const char* path);

// Whether `identity` is of that record.
bool IsRecordFile(const FileIdentity& identity);
