#pragma once

#include "identity/content_digest.h"
#include "identity/digest.h"
#include "output/page_bytes.h"

// Adds every block of a page's bytes, as its file stores them (see digest.h).
void DigestPage(Digest& digest, const PageBytes& bytes);

// The content digest of a page's bytes, as its file stores them (see content_digest.h).
ContentDigest DigestPageContent(const PageBytes& bytes);
