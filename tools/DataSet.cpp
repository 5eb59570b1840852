/*
 * Runs one writer per part of the data set from a table, in table order, and stops at the first
 * that returns false.
 */
#include "tools/DataSet.h"

#include "tools/Fonts.h"
#include "tools/Models.h"
#include "tools/Overlays.h"
#include "tools/Players.h"
#include "tools/Sounds.h"
#include "tools/Stadium.h"

namespace tools {

bool WriteDataSet(const std::string& folder, std::string& error) {
    const struct {
        const char* what;
        // Each writer takes the target folder and reports failure only as false, so the message is
        // built from the part's name.
        bool (*write)(const std::string&);
    } parts[] = {{"the stadium", WriteStadium},
                 {"the models", WriteModels},
                 {"the players", WritePlayers},
                 {"the fonts", WriteFonts},
                 {"the overlay images", WriteOverlays},
                 {"the sounds", WriteSounds}};
    for (const auto& part : parts)
        if (!part.write(folder)) {
            // For example, a failed WriteFonts with folder "data" gives "cannot write the fonts
            // into data"; parts already written are not removed.
            error = std::string("cannot write ") + part.what + " into " + folder;
            return false;
        }
    // error is left untouched on success, so callers go by the return value.
    return true;
}

}  // namespace tools
