/// @file
/// A header that says nothing of threads.
#pragma once
