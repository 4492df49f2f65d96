// Printer control: the page eject sent to the printer port.
#include "output/printer_control.h"

#include "app/program.h"
#include "output/destination.h"
#include "viewer/page_drawing.h"

namespace vuex {

namespace {

// A port that cannot be written is reported on the status row; the page is
// then drawn again so that the view is as it was.
void reportEjectFailure(Program& program, const std::string& message) {
  const ColorPair& status = program.colors.status;
  program.console.setColors(status.foreground, status.background);
  program.console.moveCursor(program.view.pageStep + 5, 1);
  program.console.beep();
  program.console.printTemplate(program.messageTemplate, {message}, false);
  waitForKey(program, 50);
  const ColorPair& normal = program.colors.normal;
  program.console.setColors(normal.foreground, normal.background);
  drawPage(program);
}

}  // namespace

void ejectPage(Program& program) {
  Destination port = openDestination(program, program.settings.printerPort, 'A');
  if (writeDestination(port, "\f\r\n") && closeDestination(port)) return;
  reportEjectFailure(program, port.failure);
}

}  // namespace vuex
