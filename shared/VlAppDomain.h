#pragma once
// The application's reverse-domain name, the one prefix of its MIME, drag and desktop types.
inline constexpr char kVlReverseDomain[] = "org.velmar";
