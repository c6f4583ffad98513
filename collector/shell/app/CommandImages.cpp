#include "collector/shell/app/CommandImages.h"

#include <wx/artprov.h>

#include "collector/res/CollectorResource.h"

using namespace res;

namespace {

struct Image {
  int command;
  const char* art;
};
// One image per command: the standard toolbar's, then those of the menus.
const Image kImages[] = {
    {ID_FILE_NEW, wxART_NEW},
    {ID_FILE_OPEN, wxART_FILE_OPEN},
    {ID_AGGREGATE_ALL, wxART_LIST_VIEW},
    {ID_FILE_SAVE, wxART_FILE_SAVE},
    {ID_RUN_AGENT, wxART_EXECUTABLE_FILE},
    {ID_FILE_PRINT, wxART_PRINT},
    {ID_SHARED_FOLDER, wxART_FOLDER},
    {ID_FILE_SERVER, wxART_HARDDISK},
    {ID_APP_ABOUT, wxART_INFORMATION},
    {ID_FILE_SAVE_AS, wxART_FILE_SAVE_AS},
    {ID_FILE_CLOSE, wxART_CLOSE},
    {ID_CLOSE_ALL_FILES, wxART_CROSS_MARK},
    {ID_APP_EXIT, wxART_QUIT},
    {ID_CHECKLIST, wxART_FIND},
    {ID_DB_UPDATE, wxART_GO_DOWN},
    // GTK's own preferences image (the toolkit has no name of its own for it).
    {ID_SETTINGS, "gtk-preferences"},
    {ID_ABOUT_KESTRALUX, wxART_HELP},
    {ID_WINDOW_NEW, wxART_PLUS},
    {ID_WINDOW_MANAGER, wxART_REPORT_VIEW},
    {ID_VIEW_CUSTOMIZE, wxART_EDIT},
};

}  // namespace

wxBitmap CommandImage(int command, const wxSize& size) {
  for (const auto& i : kImages)
    if (i.command == command)
      return wxArtProvider::GetBitmap(wxString::FromAscii(i.art), wxString::FromAscii(wxART_TOOLBAR), size);
  return wxBitmap();
}
