#pragma once
// The support e-mail of the Settings screen's last section and the project's
// home page. Both addresses are build settings (ORV_SUPPORT_EMAIL,
// ORV_HOME_PAGE).

#include <string>

extern const char* const kOrvantaHomePage;
extern const char* const kOrvantaSupportAddress;

struct SupportMessage {
    std::string recipient;
    std::string subject;  // names the program's version
    std::string body;     // room for the user's words, then the computer and the system
};

SupportMessage MakeSupportMessage();

// The computer's make and model as its firmware reports it (the files of
// `firmwareFolder`), else the processor architecture ("x86_64").
std::string HardwareModelName(const std::string& firmwareFolder = "/sys/class/dmi/id");
