// A bug report the player sends: where a session keeps one (a page), the program sets the engine's
// BugReports service and the options window offers the report beside the save's export and import.
#pragma once

namespace tamago {

class BugReports {
  public:
    virtual ~BugReports() = default;
    // Asks for a report; it is made at the start of the next frame, as F12's is, and handed to the
    // player as one file.
    virtual void requestReport() = 0;
};

}  // namespace tamago
