// The file browser's search by name.

#include "library/FilesViewController.h"

#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"

void FilesViewController::setupForSearch() {}

void FilesViewController::searchBarAction() {}

void FilesViewController::createFilteredDictOfFiles()
{
    const auto search = mAppDelegate ? mAppDelegate->searchFilesDataModel() : nullptr;
    const ORVFilesDataModel* source = gSearchInEveryFolder && search ? search.get() : mFilesDataModel.get();
    mFilteredDictOfFiles = source ? source->dictionaryOfFiles() : std::map<std::string, Section>{};
}

void FilesViewController::enableSearchButtonNotification(bool scanEnded)
{
    mbDisableSearchButtonFirstTimeInViewWillAppear = false;
    enableSearchButton(scanEnded);
}

void FilesViewController::hideKeyboardIfVisible() {}
