/// @file
/// A header that says which threads may call it.
///
/// Threads: any thread.
#pragma once
