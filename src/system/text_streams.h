#pragma once

// Whether a text stream stores each line feed written to it as carriage return + line feed,
// as Windows's do; elsewhere it stores the bytes as they are written.
#ifdef _WIN32
constexpr bool TextStreamsStoreCrLf = true;
#else
constexpr bool TextStreamsStoreCrLf = false;
#endif
