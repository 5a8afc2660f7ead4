// The page in one browser, at one device pixel ratio:
//   node browser_test.mjs SITE FIXTURES BROWSER RATIO [folder]
// SITE is the built page, FIXTURES what tolmo_web_fixtures wrote, BROWSER chromium, firefox
// or webkit (at ratio 1). The frames are read back from the screen and held to the plain
// kernel's; the keys are real key events. The page is served from 127.0.0.1, or with `folder`
// opened straight from its folder (a file: address), where also a page without WebAssembly is
// shown to say so.
import assert from 'node:assert/strict';
import {closeSync, cpSync, ftruncateSync, mkdtempSync, openSync, readFileSync, rmSync, truncateSync,
        writeSync} from 'node:fs';
import {after, before, test} from 'node:test';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

import {browserProcesses, chooseTextureFile, launchBrowser, noteFramesPut, serve, setViewport,
        waitFor, writeWholeTexture}
  from './harness.mjs';
import {decodePng} from './png.mjs';

const [site, fixtures, browserName, ratioText, from] = process.argv.slice(2);
const ratio = Number(ratioText);
const fromFolder = from === 'folder';
const kSide = 128;  // a frame's side, in its own pixels
const kFrameBytes = kSide * kSide * 3;

function readFrames(name) {
  const bytes = readFileSync(`${fixtures}/${name}.frames`);
  const frames = [];
  for (let at = 0; at + kFrameBytes <= bytes.length; at += kFrameBytes) {
    frames.push(bytes.subarray(at, at + kFrameBytes));
  }
  return frames;
}
const sampleFrames = readFrames('sample');
// The textures this run makes, in a folder of its own: the runs in the other browsers go on
// beside it.
const made = mkdtempSync(join(tmpdir(), 'tolmo-made-'));

let server, browser, page;
const problems = [];  // what the page's console and its errors said

let address;
before(async () => {
  if (fromFolder) {
    address = pathToFileURL(`${site}/index.html`).href;
  } else {
    server = await serve(site);
    address = server.url;
  }
  browser = await launchBrowser(browserName);
});
after(async () => {
  await browser?.close();
  server?.stop();
  rmSync(made, {recursive: true, force: true});
});

async function openPage() {
  if (page) await page.close();
  page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('requestfailed', (request) => problems.push(`${request.url()} failed`));
  await setViewport(page, {width: 600, height: 500, deviceScaleFactor: ratio});
  const response = await page.goto(address, {waitUntil: 'load'});
  if (response) {
    assert.ok([200, 304].includes(response.status()), `the page at ${address}: ${response.status()}`);
  }
  assert.ok(await page.evaluate(() => !document.getElementById('tolmo-ready').hidden ||
                                      document.querySelector('#tolmo button') === null),
            'the page says how to use START only once there is one');
  await waitFor('START', () => page.evaluate(() => document.activeElement?.textContent === 'START'));
}

// The picture area as the screen shows it, in device pixels. Puppeteer's browsers shoot just
// that; WebDriver shoots the whole viewport, which its page cuts (webkit.mjs).
async function screenPicture() {
  const clip = await page.evaluate(() => {
    const r = document.querySelector('#tolmo canvas').getBoundingClientRect();
    return {x: r.x, y: r.y, width: r.width, height: r.height};
  });
  if (page.clippedPicture) return page.clippedPicture(clip);
  return decodePng(Buffer.from(await page.screenshot({clip, type: 'png'})));
}

// Whether every device pixel of the screen's picture is the pixel of `frame` under its
// centre: at a whole ratio N every frame pixel an exact 2N x 2N block, and at a fractional
// one each block one rounding of the frame's grid, so of two neighbouring widths at most. A
// centre that falls on the line between two frame pixels (at ratio 1.25, every fifth) may take
// either, but the same one throughout the picture.
function shows(shot, frame) {
  const side = shot.width;
  const under = (x) => Math.floor(((x + 0.5) * kSide) / side);
  const underOrBefore = (x) => Math.ceil(((x + 0.5) * kSide) / side) - 1;
  return [under, underOrBefore].some((rounding) => {
    const column = Array.from({length: side}, (_, x) => rounding(x));
    for (let y = 0; y < shot.height; ++y) {
      const row = column[y] * kSide;
      for (let x = 0; x < side; ++x) {
        const s = (y * side + x) * 3, f = (row + column[x]) * 3;
        if (shot.rgb[s] !== frame[f] || shot.rgb[s + 1] !== frame[f + 1] ||
            shot.rgb[s + 2] !== frame[f + 2]) {
          return false;
        }
      }
    }
    return true;
  });
}

// The number of the frame the screen shows, from `from` on; -1 for none of them.
async function shownFrame(frames = sampleFrames, from = 0) {
  const shot = await screenPicture();
  for (let k = from; k < frames.length; ++k) {
    if (shows(shot, frames[k])) return k;
  }
  return -1;
}

// Waits for the screen to show a frame past `than` (of `frames`), and returns its number.
// Until the first of them shows, the picture may still be what was there before; from then
// on every picture must be one of them.
async function laterFrame(than, frames = sampleFrames) {
  let shown = -1, matched = false;
  await waitFor(`a frame after ${than}`, async () => {
    shown = await shownFrame(frames, 0);
    if (shown !== -1) matched = true;
    else assert.ok(!matched, 'the screen shows none of the expected frames');
    return shown > than;
  });
  return shown;
}

// Waits for the animation to start over: a frame earlier than `than` (of the sample's), which
// the picture showed before; returns its number.
async function firstFramesAgain(than) {
  let shown = -1;
  await waitFor('the first frames again', async () => {
    shown = await shownFrame();
    return shown !== -1 && shown < than;
  });
  return shown;
}

// Waits for the picture to stand still, the same frame of `frames` over twelve frames' time,
// and returns its number.
async function stillFrame(frames = sampleFrames) {
  let last = await shownFrame(frames);
  const still = await waitFor('the picture to stand still', async () => {
    await new Promise((resolve) => setTimeout(resolve, 600));
    const shown = await shownFrame(frames);
    const same = shown !== -1 && shown === last;
    last = shown;
    return same && {frame: shown};
  });
  return still.frame;
}

async function startFocused() {
  return page.evaluate(() => document.activeElement?.textContent === 'START' &&
                             document.activeElement.matches(':focus-visible'));
}

// Moves the focus to the element, with the focus cue, as a key would.
async function focus(selector) {
  await page.evaluate((selector) => document.querySelector(selector).focus({focusVisible: true}),
                      selector);
}

async function press(keys) {
  for (const key of keys) await page.keyboard.down(key);
  for (const key of [...keys].reverse()) await page.keyboard.up(key);
}

// A texture of 30000 x 30000 pixels whose top-left corner is corner.bmp, the rest a hole: a
// sparse file, of which only the header and the corner's rows are stored.
function hugeTexture() {
  const name = 'huge.bmp', side = 30000, row = side * 3, corner = 128 * 3;
  const header = Buffer.alloc(54);
  header.write('BM', 0, 'latin1');
  header.writeUInt32LE((54 + row * side) % 2 ** 32, 2);
  header.writeUInt32LE(54, 10);
  header.writeUInt32LE(40, 14);
  header.writeInt32LE(side, 18);
  header.writeInt32LE(side, 22);  // bottom-up: the top rows are the file's last
  header.writeUInt16LE(1, 26);
  header.writeUInt16LE(24, 28);
  const cornerFile = readFileSync(`${fixtures}/corner.bmp`);
  const fd = openSync(`${made}/${name}`, 'w');
  try {
    writeSync(fd, header, 0, 54, 0);
    for (let y = 0; y < 128; ++y) {
      const from = 54 + (127 - y) * corner;
      writeSync(fd, cornerFile, from, corner, 54 + (side - 1 - y) * row);
    }
    ftruncateSync(fd, 54 + row * side);
  } finally {
    closeSync(fd);
  }
  return name;
}

async function chooseTexture(name, folder = fixtures) {
  await chooseTextureFile(page, `${folder}/${name}`);
  assert.ok(await startFocused(), 'START has the focus again');
}

async function errorBox() {
  return waitFor('the error box', () => page.evaluate(() => {
    const box = document.querySelector('dialog[open]');
    return box && {title: box.querySelector('h1').textContent,
                   text: box.querySelector('p').textContent,
                   focused: document.activeElement?.textContent};
  }));
}

// The error box with `text` under the program's title, OK focused; closed with Enter.
async function boxSaysAndCloses(text) {
  assert.deepEqual(await errorBox(), {title: 'tolmo', text, focused: 'OK'});
  await press(['Enter']);
  await boxClosed();
}
function boxClosed() {
  return waitFor('the box to close',
                 () => page.evaluate(() => document.querySelector('dialog') === null));
}

// That no box opens over twelve frames' time, as long as "it has stopped" takes.
async function noBoxOpens() {
  for (let look = 0; look < 6; ++look) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(await page.evaluate(() => document.querySelector('dialog') === null), true,
                 'a box opened');
  }
}

test(`the form's layout and focus at ratio ${ratio}`, async () => {
  await openPage();
  const layout = await page.evaluate(() => {
    const form = document.querySelector('.tolmo-form').getBoundingClientRect();
    const of = (element) => {
      const r = element.getBoundingClientRect();
      return [r.x - form.x, r.y - form.y, r.width, r.height];
    };
    const canvas = document.querySelector('#tolmo canvas');
    const button = document.querySelector('#tolmo button');
    return {form: [form.width, form.height], canvas: of(canvas), button: of(button),
            caption: button.textContent,
            font: getComputedStyle(button).fontFamily, title: document.title};
  });
  assert.deepEqual(layout.form, [341, 258]);
  assert.deepEqual(layout.canvas, [0, 0, 256, 256]);
  assert.deepEqual(layout.button, [262, 8, 75, 25]);
  assert.equal(layout.caption, 'START');
  assert.match(layout.font, /^"?Tahoma"?, sans-serif$/);
  assert.equal(layout.title, 'Tolmo');
  assert.ok(await startFocused(), 'START has the focus, with the focus cue');
  // Before the first frame the picture area shows the form's colour, once the browser has
  // painted the page (a new WebKit window may show white a moment first).
  const colour = await page.evaluate(() => {
    const probe = document.createElement('canvas').getContext('2d');
    probe.fillStyle = getComputedStyle(document.querySelector('.tolmo-form')).backgroundColor;
    probe.fillRect(0, 0, 1, 1);
    return [...probe.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  });
  let wrong;
  await waitFor('the form\'s colour in the picture area', async () => {
    const shot = await screenPicture();
    for (let p = 0; p < shot.width * shot.height; p += 97) {
      const pixel = [...shot.rgb.subarray(p * 3, p * 3 + 3)];
      if (pixel.join() !== colour.join()) return !(wrong = `pixel ${p}: ${pixel}, not ${colour}`);
    }
    return true;
  }, 10).catch((error) => assert.fail(`${error.message}; ${wrong}`));
});

test('Enter animates the plain kernel\'s frames, and Escape stops them', async () => {
  await openPage();
  await press(['Enter']);
  let shown = -1;
  // Several frames in a row, each exactly as the plain kernel has it, in order.
  for (let i = 0; i < 4; ++i) shown = await laterFrame(shown);
  // The canvas holds the frame at its own size; the browser stretches it.
  assert.deepEqual(await page.evaluate(() => {
    const canvas = document.querySelector('#tolmo canvas');
    return [canvas.width, canvas.height];
  }), [kSide, kSide]);
  await press(['Escape']);
  await stillFrame();
  assert.ok(await startFocused());
});

test('the key table, with real key events', async (t) => {
  await openPage();
  const keeps = [['Tab'], ['ArrowLeft'], ['ArrowRight'], ['ArrowUp'], ['ArrowDown']];
  for (const keys of keeps) {
    await t.test(`${keys.join('+')} keeps it going`, async () => {
      await press(['Enter']);
      const before = await laterFrame(0);
      await press(keys);
      await laterFrame(before + 2);
      assert.ok(await startFocused(), 'the focus stays on START');
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page has not scrolled');
      await press(['Escape']);
      await stillFrame();
    });
  }
  // A modifier is a key of its own, pressed before the key it modifies: Shift+Tab and
  // Ctrl+Left stop the animation with their Shift and Ctrl, and Tab and Left still neither
  // move the focus nor scroll.
  const stops = [['Escape'], ['KeyA'], ['Digit7'], ['F2'], ['Shift', 'Enter'], ['Shift', 'Tab'],
                 ['Control', 'ArrowLeft']];
  for (const keys of stops) {
    await t.test(`${keys.join('+')} stops it`, async () => {
      await press(['Enter']);
      await laterFrame(1);
      await press(keys);
      await stillFrame();
      assert.ok(await startFocused(), 'the focus stays on START');
      assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page has not scrolled');
    });
  }
  // A restart is seen as an earlier frame than the one it interrupted: the animation runs to
  // frame 30 first, so that the earlier frames last 1.5 s, long enough to be caught on a
  // slow machine.
  await t.test('Enter starts it over', async () => {
    await press(['Enter']);
    const before = await laterFrame(30);
    await press(['Enter']);
    await firstFramesAgain(before);
    await press(['Escape']);
  });
  await t.test('Space runs START when let go, and not while held', async () => {
    await press(['Enter']);
    await laterFrame(30);
    await press(['Escape']);
    const still = await stillFrame();
    // Space by the one name that every driver knows.
    await page.keyboard.down(' ');
    await page.keyboard.down(' ');  // the keyboard's auto-repeat
    await waitFor('START to look pressed',
                  () => page.evaluate(() => document.querySelector('#tolmo button.down') !== null));
    assert.equal(await stillFrame(), still, 'nothing starts while Space is held');
    await page.keyboard.up(' ');
    await firstFramesAgain(still);
    await press(['Escape']);
    await stillFrame();
  });
});

test('what reaches the form, and what does not', async (t) => {
  await openPage();
  await page.evaluate(noteFramesPut);  // window.framesPut from now on
  // Keys that come in within one frame's pause all act in the pass after it: the frame
  // shaded before them is shown, and no other.
  await t.test('Tab then Escape, in one frame, stop it in the same pass', async () => {
    await press(['Enter']);
    await laterFrame(2);
    const before = await page.evaluate(() => {
      for (const [type, key] of [['keydown', 'Tab'], ['keyup', 'Tab'], ['keydown', 'Escape'],
                                 ['keyup', 'Escape']]) {
        document.dispatchEvent(new KeyboardEvent(type, {key, code: key, bubbles: true,
                                                        cancelable: true}));
      }
      return window.framesPut.length;
    });
    await stillFrame();
    assert.equal(await page.evaluate(() => window.framesPut.length) - before, 1,
                 'frames shown after the keys');
  });
  await t.test('keys with the focus on no element reach the form', async () => {
    const standing = await stillFrame();
    await page.evaluate(() => document.activeElement.blur());
    assert.equal(await page.evaluate(() => document.activeElement === document.body), true);
    await press(['Enter']);
    const first = await firstFramesAgain(standing);
    await laterFrame(first + 1);
    await press(['Escape']);
    await stillFrame();
    await focus('#tolmo button');
  });
  await t.test('keys typed into the texture chooser stay there', async () => {
    const standing = await stillFrame();
    await press(['Enter']);
    const before = await firstFramesAgain(standing);
    await focus('#texture-file');
    await press(['KeyA']);
    await press(['Escape']);
    await laterFrame(before + 2);
    await focus('#tolmo button');
    await press(['Escape']);
    await stillFrame();
  });
  await t.test('a press on the picture leaves the focus on START', async () => {
    await page.click('#tolmo canvas');
    assert.ok(await startFocused(), 'the focus is on START');
  });
  // A held key repeats its press: Space stops the animation at its first press and starts it
  // over when let go, not at each repeat; Left keeps it going at each.
  await t.test('a held Space stops it, and starts it over only when let go', async () => {
    await press(['Enter']);
    await laterFrame(30);
    await page.keyboard.down(' ');
    const still = await stillFrame();
    for (let repeat = 0; repeat < 3; ++repeat) await page.keyboard.down(' ');
    assert.equal(await stillFrame(), still, 'a repeat of Space started it');
    await page.keyboard.up(' ');
    await firstFramesAgain(still);
    await press(['Escape']);
    await stillFrame();
  });
  // A Space held from before the focus came to START is no press of START: its repeats stop
  // the animation, as any key does, and letting it go starts nothing.
  const noRepeats = browserName === 'webkit' && 'the WebKit driver sends no repeats of a held key';
  await t.test('a Space held from before the focus came to START does not press it',
               {skip: noRepeats}, async () => {
    await press(['Enter']);
    await laterFrame(2);
    await focus('#texture-file');
    await page.keyboard.down(' ');
    await focus('#tolmo button');
    await page.keyboard.down(' ');  // its auto-repeat, now on START
    const still = await stillFrame();
    assert.equal(await page.evaluate(() => document.querySelector('#tolmo button.down')), null,
                 'START looks pressed');
    await page.keyboard.up(' ');
    assert.equal(await stillFrame(), still, 'letting Space go pressed START');
  });
  await t.test('a held Left keeps it going at each repeat', async () => {
    await press(['Enter']);
    let shown = await laterFrame(0);
    await page.keyboard.down('ArrowLeft');
    for (let repeat = 0; repeat < 3; ++repeat) {
      await page.keyboard.down('ArrowLeft');
      shown = await laterFrame(shown + 1);
    }
    await page.keyboard.up('ArrowLeft');
    await laterFrame(shown + 1);
    assert.ok(await startFocused(), 'the focus stays on START');
    await press(['Escape']);
    await stillFrame();
  });
});

// The program pauses before each frame, as long as the fixtures' peer.relief says in its last
// two bytes, and a frame never comes sooner than that after the one before it, however the
// machine's load spreads them (the browser's clock may round by a millisecond or two).
test('the frames come no closer than the program\'s pause', async () => {
  const relief = readFileSync(`${fixtures}/peer.relief`);
  const pause = relief[relief.length - 2] | relief[relief.length - 1] << 8;
  await openPage();
  await page.evaluate(noteFramesPut);  // window.framesPut from now on
  await press(['Enter']);
  await waitFor('forty frames', () => page.evaluate(() => window.framesPut.length > 40), 60);
  await press(['Escape']);
  const times = await page.evaluate(() => window.framesPut);
  const gaps = times.slice(1).map((time, k) => time - times[k]);
  assert.ok(Math.min(...gaps) >= pause - 2, `frames ${Math.min(...gaps).toFixed(1)} ms apart`);
});

// The browser scales the canvas itself, so a new ratio while the picture stands still (a
// zoom, another screen) shows the same frame exact at the new ratio.
const otherRatio = ratio === 2 ? 1.5 : 2;
test(`a new pixel ratio (${otherRatio}) redraws the still picture exact`,
     {skip: browserName === 'webkit' && 'the WebKit driver shows the page at ratio 1 only'},
     async () => {
       await openPage();
       await press(['Enter']);
       await laterFrame(3);
       await press(['Escape']);
       const still = await stillFrame();
       await setViewport(page, {width: 600, height: 500, deviceScaleFactor: otherRatio});
       try {
         await waitFor('the frame at the new ratio', async () => {
           const shot = await screenPicture();
           return shot.width === Math.round(256 * otherRatio) && shows(shot, sampleFrames[still]);
         });
       } finally {
         await setViewport(page, {width: 600, height: 500, deviceScaleFactor: ratio});
       }
     });

test('START during an animation starts it over in place', async () => {
  await openPage();
  await page.click('#tolmo button');
  const before = await laterFrame(30);
  await page.click('#tolmo button');
  await firstFramesAgain(before);
  await laterFrame(3);
  await press(['Escape']);
  await stillFrame();
});

test('a texture of one\'s own animates, and the broken ones give their texts', async (t) => {
  await openPage();
  await t.test('a chosen texture', async () => {
    await chooseTexture('own.bmp');
    await press(['Enter']);
    await laterFrame(2, readFrames('own'));
    await press(['Escape']);
  });
  await t.test('a texture of 2.7 GB, which the page reads only in part', async () => {
    try {
      await chooseTexture(hugeTexture(), made);
      await press(['Enter']);
      await laterFrame(2, readFrames('corner'));
      await press(['Escape']);
    } finally {
      rmSync(`${made}/huge.bmp`, {force: true});
    }
  });
  // A chosen file that shrinks is read neither as it is now nor as it was: "Stream read
  // error.". One shrinks after it was chosen; the other while START reads it, a few seconds'
  // work, as the reader must read all of it. WebKit may go on handing the page the file as it
  // was chosen (a small one always, a large one once it has begun to read it), which the page
  // cannot tell from a file that never changed.
  const shrinking = [['after it was chosen', (path) => cpSync(`${fixtures}/own.bmp`, path), true],
                     ['while it is read', (path) => writeWholeTexture(path, 2 ** 31), false]];
  const skip = browserName === 'webkit' && 'WebKit may hand on the file as it was chosen';
  for (const [when, write, beforeStart] of shrinking) {
    await t.test(`a texture that shrinks ${when}`, {skip}, async () => {
      const name = 'shrinking.bmp', path = `${made}/${name}`;
      try {
        write(path);
        await chooseTexture(name, made);
        if (beforeStart) truncateSync(path, 1000);
        await press(['Enter']);
        if (!beforeStart) truncateSync(path, 2 ** 20);
        await boxSaysAndCloses('Stream read error.');
      } finally {
        rmSync(path, {force: true});
      }
    });
  }
  // Each choice is read anew at the next START: the same file unchanged animates again, and
  // changed in between gives the changed picture.
  await t.test('the same file chosen again is read again', async () => {
    const name = 'again.bmp', path = `${made}/${name}`;
    try {
      cpSync(`${fixtures}/own.bmp`, path);
      for (const [texture, frames] of [['own', 'own'], ['own', 'own'], ['sample', 'sample']]) {
        cpSync(`${fixtures}/${texture}.bmp`, path);
        await chooseTexture(name, made);
        await press(['Enter']);
        await laterFrame(2, readFrames(frames));
        await press(['Escape']);
        await stillFrame(readFrames(frames));
      }
    } finally {
      rmSync(path, {force: true});
    }
  });
  // A file dropped on the picture is the texture from then on, as a chosen one is; of two
  // dropped at once, the first; a drop that holds no file changes nothing.
  await t.test('a texture dropped on the picture', async () => {
    const drop = (files, text) => page.evaluate((files, text) => {
      const data = new DataTransfer();
      for (const [name, bytes] of files) data.items.add(new File([new Uint8Array(bytes)], name));
      if (text) data.setData('text/plain', text);
      const place = document.getElementById('tolmo');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        place.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true,
                                                 cancelable: true}));
      }
    }, files, text);
    const bytes = (name) => [...readFileSync(`${fixtures}/${name}`)];
    const status = () => page.evaluate(() => document.getElementById('texture-status').textContent);
    await page.evaluate(() => { document.getElementById('texture-status').textContent = ''; });
    await focus('#texture-file');  // wherever the focus was, it comes back to START
    await drop([['corner.bmp', bytes('corner.bmp')], ['empty.bmp', bytes('empty.bmp')]], '');
    assert.equal(await waitFor('the drop to be taken', status),
                 'corner.bmp is the texture now: press START.');
    assert.ok(await startFocused(), 'START has the focus again');
    await press(['Enter']);
    await laterFrame(2, readFrames('corner'));
    await press(['Escape']);
    await drop([], 'not a file');
    assert.equal(await status(), 'corner.bmp is the texture now: press START.');
  });
  // A texture chosen while START reads another is the next START's: this one reads the file
  // it opened to its end. Both are read whole; the second's header is broken, and its last
  // rows, which the reader comes to last, light the top row in the first one's colours, so
  // that a START that went on in the second file would show them.
  const served = ratio === 1 && !fromFolder;
  await t.test('a texture chosen while START reads another is the next START\'s',
               {skip: !served && 'once, at ratio 1 and served'}, async () => {
    const first = `${made}/first.bmp`, second = `${made}/second.bmp`;
    const patch = (path, at, bytes) => {
      const fd = openSync(path, 'r+');
      try { writeSync(fd, Buffer.from(bytes), 0, bytes.length, at); } finally { closeSync(fd); }
    };
    try {
      for (const path of [first, second]) {
        writeWholeTexture(path, 2 ** 31);
        patch(path, 14 + 40 + 4, [255, 255, 255, 0]);  // colour 1 is white
      }
      patch(second, 0, [...'XX'].map((c) => c.charCodeAt(0)));
      patch(second, 2 ** 31 - 4, [128, 1]);  // the top row in colour 1
      await chooseTexture('first.bmp', made);
      await press(['Enter']);
      await waitFor('START to read the first file',
                    () => page.evaluate(() => Module.pageFileRead() !== null));
      const status = await chooseTextureFile(page, second, /from the next START on/);
      assert.equal(status,
                   'second.bmp is the texture from the next START on: this one goes on reading ' +
                   'first.bmp.');
      // The first file's picture, and none of the second's colours, once it has been read,
      // which takes a few seconds, and more on a busy machine.
      await waitFor('START to read the first file to its end',
                    () => page.evaluate(() => Module.pageFileRead() === null), 180);
      await laterFrame(-1, readFrames('black'));
      await press(['Escape']);
      await press(['Enter']);
      await boxSaysAndCloses('Bitmap image is not valid.');
    } finally {
      rmSync(first, {force: true});
      rmSync(second, {force: true});
    }
  });
  // Each START asks the browser for the file once, not for a part of it again for each of the
  // reader's reads; and reading a large texture again and again takes no more of the browser's
  // memory than reading it once: the memory of all its processes, sampled while it reads,
  // grows by an eighth of one read's size at most (by 20 MiB in Chromium and Firefox, where
  // parts left to the tab's collection took 300 to 950 MiB).
  const processes = browserName !== 'webkit';
  await t.test('a large texture is asked of the browser once a START, and piles up no memory',
               {skip: !served && 'once, at ratio 1 and served'}, async (t) => {
    const path = `${made}/again.bmp`, size = 2 ** 30, reads = processes ? 8 : 2;
    // What the browser's processes hold in memory, in bytes.
    const memory = () => {
      let kib = 0;
      for (const pid of browserProcesses(browser).keys()) {
        try {
          const status = readFileSync(`/proc/${pid}/status`, 'utf8');
          kib += Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
        } catch { /* ended meanwhile */ }
      }
      return kib * 1024;
    };
    try {
      writeWholeTexture(path, size);
      await chooseTexture('again.bmp', made);
      await page.evaluate(() => {
        window.sliced = 0;
        const slice = Blob.prototype.slice;
        Blob.prototype.slice = function (...args) {
          const part = slice.apply(this, args);
          window.sliced += part.size;
          return part;
        };
      });
      const before = processes ? memory() : 0;
      let peak = before;
      const sampler = processes && setInterval(() => { peak = Math.max(peak, memory()); }, 50);
      try {
        // Each START has read the whole file once the page has asked for all of it and reads
        // no more.
        for (let i = 0; i < reads; ++i) {
          await press(['Enter']);
          await waitFor(`read ${i + 1}`, () => page.evaluate(
              (whole) => window.sliced >= whole && Module.pageFileRead() === null, (i + 1) * size),
              180);
          await press(['Escape']);
        }
      } finally {
        clearInterval(sampler);
      }
      const sliced = await page.evaluate(() => window.sliced);
      assert.ok(sliced >= reads * size && sliced <= reads * size * 1.01,
                `${reads} STARTs asked for ${sliced} bytes of a file of ${size}`);
      const grown = (peak - before) / 2 ** 20;
      if (processes) t.diagnostic(`${reads} reads: ${grown.toFixed(0)} MiB more at the peak`);
      assert.ok(grown < 128,
                `${reads} reads of ${size / 2 ** 20} MiB took ${grown.toFixed(0)} MiB more`);
    } finally {
      rmSync(path, {force: true});
    }
  });
  await t.test('an empty file: the white ring', async () => {
    await chooseTexture('empty.bmp');
    await press(['Enter']);
    await laterFrame(2, readFrames('empty'));
    await press(['Escape']);
  });
  for (const [file, text] of [['broken.bmp', 'Bitmap image is not valid.'],
                              ['cut.bmp', 'Stream read error.']]) {
    await t.test(file, async () => {
      await chooseTexture(file);
      await press(['Enter']);
      await boxSaysAndCloses(text);
      assert.ok(await startFocused(), 'the focus is back on START');
    });
  }
  // While the box is open no key reaches the form, not even with the focus on no element:
  // Enter would press START again, read the broken texture again and open the box again.
  await t.test('keys while the box is open do not reach the form', async () => {
    await press(['Enter']);
    await errorBox();
    await page.evaluate(() => document.activeElement.blur());
    await press(['KeyA']);
    await press(['Enter']);
    await page.click('dialog button');
    await boxClosed();
    await noBoxOpens();
    // Closed with the mouse: the focus is back on START, whose cue the browser may leave off.
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'START');
  });
  await t.test('Escape closes the box too', async () => {
    await press([' ']);
    await errorBox();
    await press(['Escape']);
    await boxClosed();
  });
});

// Where the program cannot start, the page says so where the picture would be, and shows
// neither START nor how to use it: without WebAssembly (here taken from the page before it
// loads), with JavaScript off, and with the program's script missing beside the page; and
// where it stops once it has started (aborted as a trap or a lack of memory aborts it), it
// takes them away. Tried on the page opened from its folder. WebDriver can neither run a script
// before the page's nor turn JavaScript off, nor can Firefox's WebDriver BiDi do the latter.
const cannotStart = [
  ['without WebAssembly', /WebAssembly, which this browser does not run/,
   (page) => page.evaluateOnNewDocument(() => { delete window.WebAssembly; })],
  ['with JavaScript off', /needs\s+JavaScript/, (page) => page.setJavaScriptEnabled(false)],
  ['without its program beside it', /tolmo\.js, could not be loaded/, null],
  ['once it has started, stopping', /its WebAssembly stopped in this browser/, null,
   async (page) => {
     await waitFor('START',
                   () => page.evaluate(() => document.querySelector('#tolmo button') !== null));
     await page.evaluate(() => {
       try {
         abort('stopped by the test');
       } catch (stopped) { /* what the program's caller sees */ }
     });
   }],
];
test('where the program cannot start, the page says so',
     {skip: !fromFolder && 'tried on the page opened from its folder'},
     async (t) => {
       // WebKit's driver keeps one session, so the page of the tests before goes first.
       await page?.close();
       page = null;
       for (const [where, text, prepare, afterStart] of cannotStart) {
         const skip = (prepare && browserName === 'webkit' && 'WebDriver cannot do so') ||
                      (where === 'with JavaScript off' && browserName === 'firefox' &&
                       'Firefox\'s WebDriver BiDi cannot turn JavaScript off');
         await t.test(where, {skip}, async () => {
           const bare = await browser.newPage();
           const alone = mkdtempSync(join(tmpdir(), 'tolmo-alone-'));
           try {
             let opened = address;
             if (prepare) {
               await prepare(bare);
             } else if (!afterStart) {
               cpSync(`${site}/index.html`, `${alone}/index.html`);
               opened = pathToFileURL(`${alone}/index.html`).href;
             }
             await bare.goto(opened, {waitUntil: 'load'});
             if (afterStart) await afterStart(bare);
             const said = await waitFor('the page to say so', () => bare.evaluate(() => {
               const absent = document.querySelector('#tolmo .tolmo-absent');
               const shown = absent && absent.getClientRects().length > 0;
               return shown && {text: absent.textContent,
                                start: document.querySelector('#tolmo button') !== null,
                                ready: !document.getElementById('tolmo-ready').hidden};
             }));
             assert.match(said.text, text);
             assert.deepEqual([said.start, said.ready], [false, false]);
           } finally {
             await bare.close();
             rmSync(alone, {recursive: true, force: true});
           }
         });
       }
     });

// WebDriver hands on nothing of the console.
test('nothing went wrong in the page', {skip: browserName === 'webkit' && 'WebDriver has no console'},
     () => {
  assert.deepEqual(problems, []);
});
