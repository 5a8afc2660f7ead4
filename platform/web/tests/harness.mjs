// What the browser test and the benchmark share: the site served from 127.0.0.1 by Python's
// static server, as ./dev web serves it, and the browsers: Debian's chromium and firefox-esr,
// headless, driven by puppeteer-core from the lockfile's node_modules (NODE_PATH), and WebKit
// (webkit.mjs).
import {closeSync, ftruncateSync, openSync, readdirSync, readFileSync, writeSync} from 'node:fs';
import {createRequire} from 'node:module';

import {started, waitFor} from './wait.mjs';
import {launchWebKit} from './webkit.mjs';

export {waitFor};

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

// Serves `folder` on a free port; resolves to {url, stop}.
export async function serve(folder) {
  const {child, said} = await started(
      'python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
      {stdio: ['ignore', 'pipe', 'pipe']}, (text) => /port \d+/.test(text), 'the static server');
  return {url: `http://127.0.0.1:${/port (\d+)/.exec(said)[1]}/`, stop: () => child.kill()};
}

// Chromium or Firefox, headless, under puppeteer; WebKit under its own WebDriver.
export async function launchBrowser(name = 'chromium') {
  if (name === 'webkit') return launchWebKit();
  if (name === 'firefox') {
    return puppeteer.launch({browser: 'firefox', headless: true,
                             executablePath: process.env.TOLMO_FIREFOX || '/usr/bin/firefox-esr'});
  }
  return puppeteer.launch({
    executablePath: process.env.TOLMO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root (CI) Chromium runs only without its sandbox; anyone else keeps it.
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--disable-gpu',
           '--font-render-hinting=none'],
  });
}

// The browser's process and each of its descendants, as /proc has them now: by process, the
// fields of its stat after the command's name (which may hold spaces and parentheses), the
// parent's number first. A process that ends meanwhile is left out.
export function browserProcesses(browser) {
  const fields = new Map();
  for (const pid of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
      fields.set(pid, stat.slice(stat.lastIndexOf(')') + 2).split(' ').slice(1));
    } catch { /* ended meanwhile */ }
  }
  const root = String(browser.process().pid);
  const inTree = (pid) => pid === root || (fields.has(pid) && inTree(fields.get(pid)[0]));
  return new Map([...fields].filter(([pid]) => inTree(pid)));
}

// Sets the page's viewport. Puppeteer sets the screen's orientation with it, which Firefox ESR
// 140 has no command for: the viewport is set all the same, and the page needs no orientation.
export async function setViewport(page, viewport) {
  try {
    await page.setViewport(viewport);
  } catch (error) {
    if (!/setScreenOrientationOverride.*unknown command|unknown command.*setScreenOrientationOverride/s
        .test(String(error?.message))) {
      throw error;
    }
  }
}

// From then on the page notes when it puts each frame into a canvas: window.framesPut holds
// the times (performance.now()). Run in the page, before it loads or after.
export function noteFramesPut() {
  window.framesPut = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.framesPut.push(performance.now());
    return put.apply(this, args);
  };
}

// Chooses the file at `path` with the page's texture chooser, which has the focus then, as a
// click on it gives it, and waits for the page to say it is the texture now, or, where `said`
// is given, what it matches; returns what it says. The status of the choice before goes
// first: a second choice of the same name says the same words.
export async function chooseTextureFile(page, path, said = /is the texture now/) {
  await page.evaluate(() => {
    document.getElementById('texture-status').textContent = '';
    document.getElementById('texture-file').focus();
  });
  await (await page.$('#texture-file')).uploadFile(path);
  return waitFor(`${path} as the texture`, () => page.evaluate((pattern) => {
    const status = document.getElementById('texture-status').textContent;
    return new RegExp(pattern).test(status) && status;
  }, said.source));
}

// Writes at `path` a run-length texture of `size` bytes whose rows are all end-of-line codes,
// the top-left ones last, so that a reader must read all of it: a sparse file, of which only
// the header and the end are stored.
export function writeWholeTexture(path, size) {
  const header = 14 + 40 + 256 * 4, rows = (size - header - 2) / 2;
  const bytes = Buffer.alloc(header);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(size % 2 ** 32, 2);
  bytes.writeUInt32LE(header, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(128, 18);
  bytes.writeInt32LE(rows, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(8, 28);
  bytes.writeUInt32LE(1, 30);  // RLE8
  bytes.writeUInt32LE((size - header) % 2 ** 32, 34);
  const fd = openSync(path, 'w');
  try {
    writeSync(fd, bytes, 0, header, 0);
    writeSync(fd, Buffer.from([0, 1]), 0, 2, size - 2);  // the end of the picture
    ftruncateSync(fd, size);
  } finally {
    closeSync(fd);
  }
}
