#include "output/page_digest.h"

void DigestPage(Digest& digest, const PageBytes& bytes) {
  for (const PageBlock* block = bytes.First; block != nullptr; block = block->Next)
    DigestPageBytes(digest, block->Bytes, block->Length);
}
