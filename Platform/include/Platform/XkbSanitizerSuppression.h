#pragma once
// Include in exactly one file of a program (the application, or a test executable) that reads
// keymaps through libxkbcommon-x11. Outside sanitizer builds nothing calls the function.
//
// That library copies names out of X replies with strndup, bounded by the length the reply
// gives, from buffers that hold them without a terminating NUL. The copy is sound, but the strict
// string checks the tests run with make AddressSanitizer read each name as a C string up to
// a NUL, past the end of the reply, and abort. Only string reads made from inside that library
// are exempt; everything else stays checked.

extern "C" const char* __asan_default_suppressions() { return "interceptor_via_lib:libxkbcommon-x11.so\n"; }
