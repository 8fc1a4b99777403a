// Included before every browser-build source: what the toolchain's libc++ 13 lacks.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

// Float and double std::from_chars: strtod's reading, held to from_chars' rules (no leading
// space, no '+', no hex without asking for it). The browser runs in the "C" locale.
template <class T, T (*Convert)(const char*, char**)>
inline from_chars_result webFromChars(const char* first, const char* last, T& value) {
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n') return {first, errc::invalid_argument};
    const char* digits = first + (*first == '-');
    if (last - digits > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        value = 0;  // "0x..." reads as the number 0 followed by other text, as from_chars does
        return {digits + 1, errc()};
    }
    char small[64];
    const size_t n = size_t(last - first);
    char* buf = n < sizeof small ? small : static_cast<char*>(malloc(n + 1));
    if (!buf) return {first, errc::not_enough_memory};
    memcpy(buf, first, n);
    buf[n] = 0;
    char* end = nullptr;
    const int saved = errno;
    errno = 0;
    const T v = Convert(buf, &end);
    const bool range = errno == ERANGE;
    errno = saved;
    const size_t used = size_t(end - buf);
    if (buf != small) free(buf);
    if (used == 0) return {first, errc::invalid_argument};
    if (range) return {first + used, errc::result_out_of_range};
    value = v;
    return {first + used, errc()};
}
inline float webStrtof(const char* s, char** e) { return strtof(s, e); }
inline double webStrtod(const char* s, char** e) { return strtod(s, e); }

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return webFromChars<float, webStrtof>(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return webFromChars<double, webStrtod>(first, last, value);
}

}  // namespace std
#endif
