// Gateway of the POSIX backend: the one header that brings in the system
// headers, and the helpers that every POSIX source of the platform layer shares.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
