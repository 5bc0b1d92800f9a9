#pragma once

#include <string>

#include "system/sockets.h"

// Who may ask the server for the site. Listening on a loopback address, it answers only
// requests that name it by a loopback name, so that a page of another site, whose name a
// DNS server points at 127.0.0.1, cannot read this one through the visitor's browser.

// Whether `address` reaches only this machine: 127.0.0.0/8, ::1, or IPv4's loopback in IPv6.
bool IsLoopback(const IpAddress& address);

// The address as a URL names it: "127.0.0.1", or "[::1]" for `text` of IPv6.
std::string UrlHostOf(const std::string& text);

// Whether a request's Host header (null when it has none) names a server of this machine
// listening on `port`: "localhost" or a loopback address, with that port (or none, on 80).
bool LoopbackHost(const char* host, int port);

// Whether a request's Origin header (null when it has none) is the page of this site that
// `host` names, "http://" and the host: a page of another site has another.
bool SameSiteOrigin(const char* origin, const char* host);
