// What the browser test and the benchmark share: the site served from 127.0.0.1 by Python's
// static server, as ./dev web serves it, and Debian's chromium, headless, driven by
// puppeteer-core from the lockfile's node_modules (NODE_PATH).
import {spawn} from 'node:child_process';
import {createRequire} from 'node:module';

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

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: process.env.TOLMO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // As root (CI) Chromium runs only without its sandbox.
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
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
