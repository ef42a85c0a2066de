#pragma once
// The application's reverse-domain identifier: the prefix of its drag and drop types, MIME
// types and desktop entries.
inline constexpr const char* kVlReverseDomain = "org.velmar.Velmar";
