#pragma once
// One row of a file list: a MIDI file or a folder, with what the quick scan
// found in the file.

#include <string>

class NamePlusAdd {
public:
    explicit NamePlusAdd(std::string fileName = "no file name") : m_fileName(std::move(fileName)) {}

    // A file's name with its extension, or a folder's name without separator.
    const std::string& fileName() const { return m_fileName; }
    void setFileName(std::string name) { m_fileName = std::move(name); }
    // Empty when the file has none or it was not read.
    const std::string& sequenceName() const { return m_sequenceName; }
    void setSequenceName(std::string name) { m_sequenceName = std::move(name); }
    const std::string& key() const { return mKey; }
    void setKey(std::string key) { mKey = std::move(key); }
    const std::string& bpm() const { return mBpm; }
    void setBpm(std::string bpm) { mBpm = std::move(bpm); }
    // Only in the model of the whole tree: "Pop" or "Pop/Rock"; empty for the listed folder itself.
    const std::string& parentFolder() const { return mParentFolder; }
    void setParentFolder(std::string folder) { mParentFolder = std::move(folder); }
    bool isFolder() const { return mbIsFolder; }
    void setIsFolder(bool folder) { mbIsFolder = folder; }
    // Set by the add mode of a file list once the entry went into the playlist being edited.
    bool isAdded() const { return m_bIsAdded; }
    void setIsAdded(bool added) { m_bIsAdded = added; }

private:
    std::string m_fileName;
    std::string m_sequenceName;
    bool m_bIsAdded = false;
    std::string mKey = "--";
    std::string mBpm = "--";
    bool mbIsFolder = false;
    std::string mParentFolder;
};
