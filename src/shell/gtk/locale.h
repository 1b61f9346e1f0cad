#pragma once

namespace zemlo::shell::gtk {

// Takes the locale the environment asks for, as a GTK program does; when that is the plain one and
// zh_CN.UTF-8 is installed, takes zh_CN.UTF-8 instead, so that the toolkit's own dialogs (the file
// chooser) speak the page's language. Runs before GTK starts.
void choose_locale();

}  // namespace zemlo::shell::gtk
