#pragma once

#include <exception>
#include <string>

// The only exceptions of the song model: a fatal out-of-memory of the event
// pool and the reader's message for the user.
class MyException : public std::exception {
public:
    ~MyException() override;
    const char* what() const noexcept override;
};

class MyShowInfoException : public MyException {
public:
    explicit MyShowInfoException(std::string message) : mMessage(std::move(message)) {}
    ~MyShowInfoException() override;
    const std::string& message() const { return mMessage; }
    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

class MyFatalErrorException : public MyException {
public:
    explicit MyFatalErrorException(int errorCode = 1) : mErrorCode(errorCode) {}
    ~MyFatalErrorException() override;
    int errorCode() const { return mErrorCode; }
    const char* what() const noexcept override;

private:
    int mErrorCode;
};
