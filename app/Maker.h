#pragma once

// The maker's addresses, each written once. The maker keeps no public site, so they live under the
// domain reserved for examples.
namespace talvenor::maker {

inline constexpr const char* kHomePage = "https://talvenor.example.com/";
inline constexpr const char* kSocialPage = "https://social.example.com/talvenor";
inline constexpr const char* kMailAddress = "talvenor@example.com";

}  // namespace talvenor::maker
