// The page terminal's pure parts under node: keyboard events as console key
// records, the keys the browser keeps, the rows a window offers, the canvas
// layout, pointer cells, wheel and touch steps, the input queue's waits and
// the painting of cells into pixels.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const terminal = require(path.join(__dirname, '..', 'web', 'terminal.js'));
const {
  keyRecord, browserKeeps, rowsForWindow, layout, cellAt, WheelSteps, TouchTracker, InputQueue, ScreenPainter,
  cellColours, cellsReport, pixelPalette,
} = terminal.pure;

const RIGHT_ALT = 0x01, LEFT_ALT = 0x02, RIGHT_CTRL = 0x04, LEFT_CTRL = 0x08, SHIFT = 0x10;

// A KeyboardEvent as the browser makes it; altGraph stands for getModifierState('AltGraph').
function keyEvent(key, keyCode, more = {}) {
  const { altGraph = false, ...fields } = more;
  return {
    key, keyCode, code: '', shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, isComposing: false,
    getModifierState: (name) => name === 'AltGraph' && altGraph, ...fields,
  };
}

test('keyboard events become the console key records the decoder reads', () => {
  const cases = [
    ['a letter', keyEvent('a', 65), [65, 97, 0]],
    ['a capital with Shift', keyEvent('A', 65, { shiftKey: true }), [65, 65, SHIFT]],
    ['Ctrl-F gives its control character', keyEvent('f', 70, { ctrlKey: true }), [70, 6, LEFT_CTRL]],
    ['Ctrl on a non-Latin layout goes by the key', keyEvent('а', 70, { ctrlKey: true }), [70, 6, LEFT_CTRL]],
    ['Ctrl-[ is Esc', keyEvent('[', 219, { ctrlKey: true }), [219, 27, LEFT_CTRL]],
    ['Ctrl-Space is Ctrl-@', keyEvent(' ', 32, { ctrlKey: true }), [32, 0, LEFT_CTRL]],
    ['Ctrl-Enter is a line feed', keyEvent('Enter', 13, { ctrlKey: true }), [13, 10, LEFT_CTRL]],
    ['Alt-M keeps its letter key', keyEvent('m', 77, { altKey: true }), [77, 109, LEFT_ALT]],
    ['right Alt held', keyEvent('m', 77, { altKey: true, held: true }), [77, 109, RIGHT_ALT]],
    ['AltGr on Linux (AltGraph alone)', keyEvent('@', 81, { altGraph: true }), [81, 64, RIGHT_ALT | LEFT_CTRL]],
    ['AltGr on Windows (Ctrl and Alt too)', keyEvent('@', 81, { altGraph: true, ctrlKey: true, altKey: true }),
      [81, 64, RIGHT_ALT | LEFT_CTRL]],
    ['F1 types nothing', keyEvent('F1', 112), [112, 0, 0]],
    ['PgDn', keyEvent('PageDown', 34), [34, 0, 0]],
    ['Ctrl-PgDn', keyEvent('PageDown', 34, { ctrlKey: true }), [34, 0, LEFT_CTRL]],
    ['Esc', keyEvent('Escape', 27), [27, 27, 0]],
    ['Enter', keyEvent('Enter', 13), [13, 13, 0]],
    ['Backspace', keyEvent('Backspace', 8), [8, 8, 0]],
    ['Shift-Tab', keyEvent('Tab', 9, { shiftKey: true }), [9, 9, SHIFT]],
    ['a keypad digit', keyEvent('7', 103), [103, 55, 0]],
    ['the keypad middle without NumLock', keyEvent('Clear', 12), [12, 0, 0]],
    ['a letter with an accent', keyEvent('é', 50), [50, 0xe9, 0]],
    ['beyond the BMP: its first half', keyEvent('😀', 0, { code: '' }), null],
    ['no keyCode: the key name', keyEvent('ArrowUp', 0), [38, 0, 0]],
    ['no keyCode: the key position', keyEvent('q', 0, { code: 'KeyQ' }), [81, 113, 0]],
    ['a lone Shift has no character', keyEvent('Shift', 16, { shiftKey: true }), [16, 0, SHIFT]],
  ];
  for (const [what, event, want] of cases) {
    const held = event.held ? { altRight: true, ctrlRight: false } : undefined;
    const record = keyRecord(event, true, held);
    if (want === null) {
      assert.equal(record, null, what);
      continue;
    }
    assert.deepEqual(record, [1, 1, want[0], want[1], want[2], 1], what);
  }
});

test('an emoji key with a key code gives the first UTF-16 half', () => {
  assert.deepEqual(keyRecord(keyEvent('😀', 65), true), [1, 1, 65, 0xd83d, 0, 1]);
});

test('releases are records too, and some events are no key at all', () => {
  assert.deepEqual(keyRecord(keyEvent('a', 65), false), [1, 0, 65, 97, 0, 1]);
  const none = [
    ['text being composed', keyEvent('a', 229)],
    ['composing flag', keyEvent('a', 65, { isComposing: true })],
    ['a dead key', keyEvent('Dead', 192)],
    ['Command or Windows held', keyEvent('w', 87, { metaKey: true })],
    ['nothing to name it by', keyEvent('Unidentified', 0)],
  ];
  for (const [what, event] of none) assert.equal(keyRecord(event, true), null, what);
});

test('the browser keeps reload, full screen, developer tools and its Ctrl letters; the viewer the rest', () => {
  const kept = [
    ['F5', keyEvent('F5', 116)], ['Ctrl-F5', keyEvent('F5', 116, { ctrlKey: true })], ['F11', keyEvent('F11', 122)],
    ['F12', keyEvent('F12', 123)], ['Ctrl-Shift-I', keyEvent('I', 73, { ctrlKey: true, shiftKey: true })],
    ['Ctrl-R', keyEvent('r', 82, { ctrlKey: true })], ['Ctrl-S', keyEvent('s', 83, { ctrlKey: true })],
    ['Ctrl-+', keyEvent('+', 187, { ctrlKey: true })], ['Ctrl-0', keyEvent('0', 48, { ctrlKey: true })],
    ['Command-C', keyEvent('c', 67, { metaKey: true })],
    ['Command-Left', keyEvent('ArrowLeft', 37, { metaKey: true })],
  ];
  for (const [what, e] of kept) assert.equal(browserKeeps(e), true, what);
  const viewers = [
    ['F1', keyEvent('F1', 112)], ['F3', keyEvent('F3', 114)], ['F9', keyEvent('F9', 120)],
    ['Alt-F5', keyEvent('F5', 116, { altKey: true })],
    ['Ctrl-F', keyEvent('f', 70, { ctrlKey: true })], ['Ctrl-P', keyEvent('p', 80, { ctrlKey: true })],
    ['Ctrl-F on a Cyrillic layout', keyEvent('а', 70, { ctrlKey: true })],
    ['Ctrl-Space', keyEvent(' ', 32, { ctrlKey: true })],
    ['Ctrl-Right', keyEvent('ArrowRight', 39, { ctrlKey: true })],
    ['Ctrl-PgDn', keyEvent('PageDown', 34, { ctrlKey: true })],
    ['Alt-D', keyEvent('d', 68, { altKey: true })], ['Alt-E', keyEvent('e', 69, { altKey: true })],
    ['Alt-Left', keyEvent('ArrowLeft', 37, { altKey: true })],
    ['AltGr on Windows', keyEvent('@', 81, { ctrlKey: true, altKey: true, altGraph: true })],
    ['AltGr on Linux', keyEvent('@', 81, { altGraph: true })],
    ['+', keyEvent('+', 187)], ['Space', keyEvent(' ', 32)], ['Backspace', keyEvent('Backspace', 8)],
    ['Esc', keyEvent('Escape', 27)],
  ];
  for (const [what, e] of viewers) assert.equal(browserKeeps(e), false, what);
});

test('a window offers the rows that fit at one CSS pixel a glyph pixel', () => {
  const cases = [
    [1280, 800, 50], [1280, 799, 49], [1280, 688, 43], [1280, 687, 42], [1280, 400, 25], [1280, 399, 24],
    [1280, 384, 24], [1280, 383, 23], [640, 900, 56], [639, 900, 25], [320, 200, 25],
  ];
  for (const [w, h, rows] of cases) assert.equal(rowsForWindow(w, h), rows, `${w}x${h}`);
});

test('the canvas takes whole device pixels a glyph pixel, centred on a device pixel', () => {
  const cases = [
    // width, height, device pixel ratio, rows -> scale, backing store, CSS box
    [[1280, 757, 1, 25], { scale: 1, canvasW: 640, canvasH: 400, cssW: 640, cssH: 400, left: 320, top: 178 }],
    [[1920, 1080, 1, 25], { scale: 2, canvasW: 1280, canvasH: 800, left: 320, top: 140 }],
    [[1280, 757, 2, 25], { scale: 3, canvasW: 1920, canvasH: 1200, cssW: 960, cssH: 600, left: 160, top: 78.5 }],
    [[1000, 700, 1.5, 25], { scale: 2, canvasW: 1280, canvasH: 800, left: 110 / 1.5, top: 125 / 1.5 }],
    [[1920, 1080, 1, 50], { scale: 1, canvasW: 640, canvasH: 800 }],
    [[640, 400, 1, 25], { scale: 1, left: 0, top: 0 }],
  ];
  for (const [args, want] of cases) {
    const at = layout(...args);
    assert.equal(at.smooth, false, args.join(' '));
    for (const key of Object.keys(want)) assert.equal(at[key], want[key], `${args.join(' ')}: ${key}`);
  }
});

test('a window too small for one device pixel a glyph pixel shrinks the screen to fit', () => {
  const at = layout(320, 400, 1, 25);
  assert.equal(at.smooth, true);
  assert.equal(at.cssW, 320);
  assert.equal(at.cssH, 200);
  assert.equal(at.top, 100);
});

test('a point of the canvas is the cell under it, clamped to the screen', () => {
  const box = { left: 10, top: 20, width: 1280, height: 800 };
  const cases = [
    [10, 20, 0, 0], [25.9, 51.9, 0, 0], [26, 52, 1, 1], [1289.9, 819.9, 79, 24], [0, 0, 0, 0], [5000, 5000, 79, 24],
  ];
  for (const [x, y, col, row] of cases) assert.deepEqual(cellAt(x, y, box, 25), { x: col, y: row }, `${x},${y}`);
  assert.deepEqual(cellAt(10, 819, box, 50), { x: 0, y: 49 });
});

test('wheel events give one step a notch, and touchpad deltas add up', () => {
  const notches = new WheelSteps();
  assert.equal(notches.take(100, 0), -1);  // down
  assert.equal(notches.take(120, 0), -1);
  assert.equal(notches.take(-100, 0), 1);  // up, at once after downs
  assert.equal(new WheelSteps().take(3, 1), -1);  // Firefox's lines
  assert.equal(new WheelSteps().take(1, 2), -1);  // a page
  const pad = new WheelSteps();
  const steps = [10, 10, 10, 10, 10, 10, 10, 10, 10, 10].map((d) => pad.take(d, 0));
  assert.deepEqual(steps, [0, 0, 0, 0, -1, 0, 0, 0, 0, -1]);
});

test('a touch is a tap when short and still, and a drag scrolls a line a row', () => {
  const touch = new TouchTracker();
  touch.start(100, 300, 0);
  assert.equal(touch.move(104, 306, 16), 0);
  assert.equal(touch.end(200), true);

  touch.start(100, 300, 0);
  assert.equal(touch.end(900), false, 'a long press');

  touch.start(100, 300, 0);
  assert.equal(touch.move(100, 290, 16), 0, 'ten pixels: still');
  assert.equal(touch.move(100, 250, 16), 3, 'up 50 pixels: three lines further down the document');
  assert.equal(touch.move(100, 236, 16), 1, 'the rest of the last move counts');
  assert.equal(touch.move(100, 300, 16), -4, 'back down');
  assert.equal(touch.end(100), false);
});

test('a wait ends at the first record or at its time, and resizes waiting are one', async () => {
  const queue = new InputQueue();
  const waiting = queue.wait(-1);
  queue.push([1, 1, 65, 97, 0, 1]);
  assert.equal(await waiting, 1);
  assert.deepEqual(queue.take(), [1, 1, 65, 97, 0, 1]);
  assert.equal(queue.take(), null);

  assert.equal(await queue.wait(5), 0, 'timed out');
  queue.push([3]);
  queue.push([3]);
  assert.equal(await queue.wait(-1), 1, 'a record already waiting');
  assert.deepEqual(queue.take(), [3]);
  assert.equal(queue.take(), null, 'the second resize went with the first');

  queue.close();
  queue.push([1, 1, 65, 97, 0, 1]);
  assert.equal(queue.take(), null, 'a closed queue takes nothing');
});

// A font of blank glyphs but for 'A' (0x41), the top-left pixel and the bottom-right.
function testFont() {
  const font = [];
  for (let c = 0; c < 256; ++c) font.push(new Uint8Array(16));
  font[0x41][0] = 0x80;
  font[0x41][15] = 0x01;
  return font;
}

const PALETTE = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

function cellsOf(rows, entries) {
  const cells = new Uint8Array(rows * 80 * 2);
  for (let i = 0; i < rows * 80; ++i) cells[i * 2 + 1] = 0x07, cells[i * 2] = 0x20;
  for (const e of entries) cells[(e.row * 80 + e.col) * 2] = e.ch, cells[(e.row * 80 + e.col) * 2 + 1] = e.attr;
  return cells;
}

// The pixel at (x, y) as 0xRRGGBB.
function rgbAt(painter, x, y) {
  const v = painter.pixels[y * 640 + x];
  const bytes = new Uint8Array(new Uint32Array([v]).buffer);
  return (bytes[0] << 16) | (bytes[1] << 8) | bytes[2];
}

test('an attribute shows as the Linux build shows it: bit 7 blinks the foreground on a dark background', () => {
  assert.deepEqual(cellColours(0x1e, false), { fg: 14, bg: 1 });
  assert.deepEqual(cellColours(0x9e, false), { fg: 14, bg: 1 });
  assert.deepEqual(cellColours(0x9e, true), { fg: 1, bg: 1 });
  assert.deepEqual(cellColours(0xf0, false), { fg: 0, bg: 7 });
  assert.deepEqual(cellColours(0x1e, true), { fg: 14, bg: 1 }, 'no blink bit: the blink phase does not matter');
});

test('cells are painted from their bitmaps in the palette, only where they changed', () => {
  const painter = new ScreenPainter(testFont(), PALETTE);
  let rows = painter.show(25, cellsOf(25, [{ row: 2, col: 3, ch: 0x41, attr: 0x1e }]), new Map());
  assert.deepEqual(rows, [0, 24], 'the first screen is painted whole');
  assert.equal(rgbAt(painter, 24, 32), 0xffff55, 'the glyph\'s top-left pixel in bright yellow');
  assert.equal(rgbAt(painter, 31, 47), 0xffff55, 'its bottom-right pixel');
  assert.equal(rgbAt(painter, 25, 32), 0x0000aa, 'the rest on blue');
  assert.equal(rgbAt(painter, 23, 32), 0x000000, 'the cell before on black');

  rows = painter.show(25, cellsOf(25, [{ row: 2, col: 3, ch: 0x41, attr: 0x1e }, { row: 9, col: 0, ch: 0x41, attr: 0x07 }]),
    new Map());
  assert.deepEqual(rows, [9, 9], 'only the changed row');
  assert.equal(painter.show(25, painter.cells.slice(), new Map()), null, 'nothing changed');
});

test('redefined glyphs show their own bitmaps, and a change of them repaints the screen', () => {
  const painter = new ScreenPainter(testFont(), PALETTE);
  const cells = cellsOf(25, [{ row: 0, col: 0, ch: 0xdb, attr: 0x0f }]);
  painter.show(25, cells, new Map());
  assert.equal(rgbAt(painter, 0, 0), 0x000000, 'the font\'s glyph: blank here');
  const logo = new Uint8Array(16).fill(0xff);
  assert.deepEqual(painter.show(25, cells.slice(), new Map([[0xdb, logo]])), [0, 24]);
  assert.equal(rgbAt(painter, 7, 15), 0xffffff, 'the logo glyph\'s ink');
});

test('the blink turns only the blinking cells, and the painter knows when any is shown', () => {
  const painter = new ScreenPainter(testFont(), PALETTE);
  painter.show(25, cellsOf(25, [{ row: 4, col: 1, ch: 0x41, attr: 0x07 }]), new Map());
  assert.equal(painter.hasBlink(), false);
  painter.show(25, cellsOf(25, [{ row: 4, col: 1, ch: 0x41, attr: 0x07 }, { row: 6, col: 2, ch: 0x41, attr: 0x9e }]),
    new Map());
  assert.equal(painter.hasBlink(), true);
  assert.equal(rgbAt(painter, 16, 96), 0xffff55);
  assert.deepEqual(painter.turnBlink(), [6, 6]);
  assert.equal(rgbAt(painter, 16, 96), 0x0000aa, 'blinked off: the background');
  assert.equal(rgbAt(painter, 8, 64), 0xaaaaaa, 'the steady cell stays');
  painter.turnBlink();
  assert.equal(rgbAt(painter, 16, 96), 0xffff55, 'and on again');
});

test('the palette is laid out as ImageData reads it: red, green, blue, opaque', () => {
  const [pixel] = pixelPalette([0x123456]);
  assert.deepEqual([...new Uint8Array(new Uint32Array([pixel]).buffer)], [0x12, 0x34, 0x56, 0xff]);
});

test('the cells report gives each cell as its Unicode glyph and its attribute byte', () => {
  const unicode = new Uint32Array(256);
  for (let b = 0; b < 256; ++b) unicode[b] = b;
  unicode[0] = 0x20;
  unicode[0xc4] = 0x2500;
  const report = cellsReport(2, cellsOf(2, [{ row: 1, col: 79, ch: 0xc4, attr: 0x9e }]), unicode);
  assert.equal(report.rows, 2);
  assert.equal(report.cols, 80);
  assert.equal(report.text[0], ' '.repeat(80));
  assert.equal(report.text[1], ' '.repeat(79) + '\u2500');
  assert.equal(report.attrs[1][79], 0x9e);
  assert.equal(report.attrs[0][0], 0x07);
  assert.deepEqual(report.redefined, []);
  const logo = cellsReport(1, cellsOf(1, []), unicode, new Map([[0xe0, new Uint8Array(16)], [0xdd, new Uint8Array(16)]]));
  assert.deepEqual(logo.redefined, [0xdd, 0xe0]);
});

test('what the program presents is what the page reports, one present at a time', () => {
  const font = new Uint8Array(256 * 16);
  const unicode = new Uint32Array(256);
  for (let b = 0; b < 256; ++b) unicode[b] = b === 0 ? 0x20 : b;
  unicode[0x18] = 0x2191;
  terminal.start(font, unicode, new Uint32Array(PALETTE));
  const before = globalThis.vuexTest.presents;
  terminal.present(25, cellsOf(25, [{ row: 0, col: 0, ch: 0x18, attr: 0x1f }]), new Map());
  terminal.present(50, cellsOf(50, [{ row: 49, col: 79, ch: 0x41, attr: 0x70 }]), new Map());
  assert.equal(globalThis.vuexTest.presents, before + 2);
  const report = globalThis.vuexTest.cells();
  assert.equal(report.rows, 50);
  assert.equal(report.text[49][79], 'A');
  assert.equal(report.attrs[49][79], 0x70);
  assert.equal(report.text[0][0], ' ', 'the earlier screen is gone');
});

test('a poll is due to yield only some time after the last wait, and a yield lets other tasks run', async () => {
  await terminal.yieldNow();
  assert.equal(terminal.dueToYield(), false);
  const until = Date.now() + 40;
  while (Date.now() < until);  // a long computation
  assert.equal(terminal.dueToYield(), true);
  // A task queued before the yield (an input event, say) runs before the program goes on.
  let ran = false;
  const other = new MessageChannel();
  other.port1.onmessage = () => {
    ran = true;
    other.port1.close();
  };
  other.port2.postMessage(0);
  await terminal.yieldNow();
  assert.equal(ran, true);
  assert.equal(terminal.dueToYield(), false);
});
