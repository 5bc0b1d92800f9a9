/*
 * Walks a page's linked blocks in order, feeding either the caller's running digest or a fresh
 * content hasher.
 */
#include "output/page_digest.h"

void DigestPage(Digest& digest, const PageBytes& bytes) {
  // A page without blocks leaves `digest` unchanged.
  for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
    DigestPageBytes(digest, block->Bytes, block->Length);
}

ContentDigest DigestPageContent(const PageBytes& bytes) {
  ContentHasher hasher;
  for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
    hasher.AddAsStored(block->Bytes, block->Length);
  return hasher.Digest();
}
