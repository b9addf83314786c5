// The C++ allocation functions of a test program, replaced once for every program that links
// this library: every form of operator new and operator delete comes here, the program's own and
// those of the libraries it loads (the platform library's included). A program chooses how its
// allocations fail, if at all, and reads what was allocated; the memory itself is the C heap's.
//
// The replacements are defined in the same object as the functions below and the library is an
// object library, so they are linked into every program that names it, whether or not the program
// calls anything declared here.
#pragma once

#include <cstddef>

namespace allocation {

// Whether an allocation of `size` bytes is made at all. One refused fails as if memory had run out
// (std::bad_alloc from the throwing forms, NULL from the nothrow ones) and does not count toward
// the failure point below. The program's own choice; nullptr, the default, refuses nothing.
using Admission = bool (*)(std::size_t size) noexcept;
void SetAdmission(Admission admission) noexcept;

// How the admitted allocations fail from StartFailing on, counted from 0: none, every one from
// the n-th on, or the n-th alone.
enum class Failing { None, FromNth, OnlyNth };
void StartFailing(Failing how, long n) noexcept;
// Stops the failures; whether an allocation failed since StartFailing.
bool StopFailing() noexcept;
// Counts one allocation toward the failure point; whether it is to fail. Every admitted
// allocation of the replacements comes here; a program calls it from allocation functions of its
// own that it hands to another library, so that theirs fail at the same points.
bool FailsNow() noexcept;

// Blocks allocated by any form and not yet deleted, by any thread.
long LiveBlocks() noexcept;

// The largest size asked for since the last ForgetLargestRequest, refused or not.
std::size_t LargestRequest() noexcept;
void ForgetLargestRequest() noexcept;

}  // namespace allocation
