#pragma once

// The desktop's file manager, reached over the session bus (org.freedesktop.FileManager1), which
// shows an item selected in its folder.

#include <memory>
#include <string>

namespace zemlo::shell {

class FileManager {
public:
    virtual ~FileManager() = default;
    // Asks the file manager to show the item at the absolute `path` selected in its folder; false
    // when no file manager offers that (or the bus cannot be reached).
    virtual bool show_item(const std::string& path) = 0;
};

// The file manager of the session bus: one that runs, or one the bus starts on demand.
std::shared_ptr<FileManager> session_file_manager();

}  // namespace zemlo::shell
