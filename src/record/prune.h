#pragma once

#include "record/build_record.h"

// Pruning: after a build, the page files that an earlier build wrote and this one no longer
// has are removed, as long as each still holds exactly what was written, so that no file of
// anyone else's, nor one a person changed since, is ever removed. What each pruned build wrote
// is kept in the list of pages (page_manifest.h) in the folder it runs in.

// Prunes after the build that ended as `outcome` and recorded `record` (with digests): each
// page file that the list names and this build neither began nor read is removed when it is
// still a plain file that holds what the list says, and told; one changed since is left and
// told; one gone already is passed over. Then the list is written anew: the pages this build
// wrote or kept, and those that still hold what was written but could not be removed.
// A build that stopped early, or began no page (no page.xml, say), removes nothing and leaves
// the list as it is, and so does a list that cannot be read, which is told.
void PrunePages(const BuildOutcome& outcome, const BuildRecord& record);
