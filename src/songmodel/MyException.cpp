/*
 * what() returns string literals, so reporting a failure allocates nothing, even when memory for
 * events has run out.
 */
#include "songmodel/MyException.h"

MyException::~MyException() = default;

const char* MyException::what() const noexcept { return "MyException"; }

MyShowInfoException::~MyShowInfoException() = default;

MyFatalErrorException::~MyFatalErrorException() = default;

const char* MyFatalErrorException::what() const noexcept { return "out of memory for song events"; }
