// The toolkit's own texts (stock buttons, file dialogs, its error messages) in Korean
// whatever the user's locale, as the rest of the programs speak.
#pragma once

namespace plat {

// Selects Korean for the messages of the C library and of GTK (the message category
// of the process set to a Korean locale, falling back to C.UTF-8 with the language
// list "ko") and for the toolkit's own texts (a Korean catalogue of the texts it
// shows). Call once on the UI thread after the application object exists and before
// the first window; the other locale categories are left as they are. Returns false
// when no Korean locale is installed (GTK's texts then stay untranslated).
bool SelectKoreanToolkitTexts();

}  // namespace plat
