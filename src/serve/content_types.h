#pragma once

#include <string_view>

// The type a file is sent as, by its name's last extension, for what a site holds (pages,
// stylesheets, scripts, images, fonts, media); text types carry a charset, and any other file
// is application/octet-stream, which no browser runs or shows as a page.
const char* ContentTypeOf(std::string_view name);

// Whether a file of that type is a page, which the reload script goes into.
bool IsPageType(const char* type);
