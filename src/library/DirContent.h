#pragma once
// One item of a cloud-storage folder listing as the browser shows it: its
// name (the last part of its path) and whether it is a folder.

#include <string>

class DirContent {
public:
    DirContent() : m_fileName("no file name") {}
    DirContent(std::string fileName, bool isDirectory) : m_fileName(std::move(fileName)), m_bIsDirectory(isDirectory) {}

    const std::string& fileName() const { return m_fileName; }
    bool isDirectory() const { return m_bIsDirectory; }

private:
    std::string m_fileName;
    bool m_bIsDirectory = false;
};
