// What the browser test and the benchmark share: the site served from 127.0.0.1 by Python's
// static server, as ./dev web serves it, and the browsers: Debian's chromium and firefox-esr,
// headless, driven by puppeteer-core from the lockfile's node_modules (NODE_PATH), and WebKit
// (webkit.mjs).
import {spawn} from 'node:child_process';
import {closeSync, ftruncateSync, openSync, writeSync} from 'node:fs';
import {createRequire} from 'node:module';

import {launchWebKit} from './webkit.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

// Serves `folder` on a free port; resolves to {url, stop}.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', folder],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill()});
    });
    server.on('exit', (code) => reject(new Error(`the static server ended (${code}): ${said}`)));
  });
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

// Waits until `condition()` resolves to something truthy, and returns that; fails after
// `seconds` with `what`.
export async function waitFor(what, condition, seconds = 30) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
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
