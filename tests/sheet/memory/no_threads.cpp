// Preloaded, it makes the process a guest of a system that starts no more threads, as
// under a limit on the user's processes.
#include <pthread.h>

#include <cerrno>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
  return EAGAIN;
}
