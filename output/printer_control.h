// Printer control: the page eject.
#pragma once

namespace vuex {

struct Program;

void ejectPage(Program& program);

}  // namespace vuex
