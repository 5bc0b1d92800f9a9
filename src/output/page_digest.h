#pragma once

#include "identity/digest.h"
#include "output/page_bytes.h"

// Adds every block of a page's bytes, as its file stores them (see digest.h).
void DigestPage(Digest& digest, const PageBytes& bytes);
