// Printer control: the page eject sent to the printer port.
#include "output/printer_control.h"

#include "app/program.h"
#include "document/transliteration.h"
#include "output/destination.h"
#include "viewer/page_drawing.h"
#include "viewer/prompt_line.h"

namespace vuex {

namespace {

// A port that cannot be written is reported on the status row; the page is
// then drawn again so that the view is as it was.
void reportEjectFailure(Program& program, const std::string& message) {
  showTimedMessage(program.console, program.colors, statusRow(program.view), message, kFailureMessageTenths);
  drawPage(program.console, program.view, program.document, program.lineIndex, program.colors);
}

}  // namespace

void ejectPage(Program& program) {
  Destination port = openDestination(program, program.settings.printerPort, 'A');
  port.activity = "Ejecting the page on " + hostNameForScreen(program.settings.printerPort);
  bool ok = writePrinterControl(port, "\f\r\n") && closeDestination(port);
  if (!ok) {
    reportEjectFailure(program, port.failure);
  } else if (port.waitShown) {  // a slow spooler's waiting text goes again
    drawPage(program.console, program.view, program.document, program.lineIndex, program.colors);
    program.console.setColors(program.colors.normal.foreground, program.colors.normal.background);
  }
}

}  // namespace vuex
