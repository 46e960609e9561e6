// Whether this program runs under the address sanitizer (the sanitizer
// build's run of the suite, which repeats the normal build's): a run that
// takes minutes there may play a shorter script that the normal build's run
// plays in whole.
#pragma once

namespace tessaly_test {
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif
#else
inline constexpr bool kUnderSanitizers = false;
#endif
}  // namespace tessaly_test
