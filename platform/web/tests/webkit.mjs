// WebKit for the browser test: Debian's MiniBrowser (webkit2gtk-driver) on an Xvfb of its own,
// driven by WebKitWebDriver over plain W3C WebDriver HTTP. What the test asks of a page is
// given here under puppeteer's names, as far as the test uses them.
import {spawn} from 'node:child_process';
import {existsSync, readdirSync} from 'node:fs';
import {createServer} from 'node:net';

import {decodePng} from './png.mjs';
import {started, waitFor} from './wait.mjs';

// The WebDriver key values of the keys the test presses, by puppeteer's names.
const kKeys = {
  Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Shift: '\uE008', Control: '\uE009',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  F2: '\uE032', KeyA: 'a', Digit7: '7', ' ': ' ',
};
const kElement = 'element-6066-11e4-a52e-4f735466cecf';

function miniBrowser() {
  const found = readdirSync('/usr/lib')
                    .map((folder) => `/usr/lib/${folder}/webkit2gtk-4.1/MiniBrowser`)
                    .find((path) => existsSync(path));
  if (!found) throw new Error('no MiniBrowser under /usr/lib/*/webkit2gtk-4.1 (webkit2gtk-driver)');
  return found;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A WebDriver command: what it answers, or an error with the driver's reason.
async function command(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: {'Content-Type': 'application/json'},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const {value} = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${url}: ${value.error}: ${value.message}`);
  return value;
}

// An X server of its own: Xvfb picks a free display and writes its number to the pipe.
async function xServer() {
  const {child, said} = await started(
      'Xvfb', ['-displayfd', '3', '-noreset', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
      {stdio: ['ignore', 'ignore', 'pipe', 'pipe']}, (text) => /^\d+\n/m.test(text), 'Xvfb');
  return {display: `:${/^(\d+)\n/m.exec(said)[1]}`, stop: () => child.kill()};
}

class WebDriverPage {
  constructor(address, session) {
    this.address = address;
    this.session = session;
    this.keyboard = {
      down: (key) => this.keys('keyDown', key),
      up: (key) => this.keys('keyUp', key),
    };
  }

  call(method, path, body) {
    return command(method, `${this.address}/session/${this.session}${path}`, body);
  }

  async keys(type, key) {
    const value = kKeys[key];
    if (value === undefined) throw new Error(`a key the WebKit driver is not given: ${key}`);
    await this.call('POST', '/actions',
                    {actions: [{type: 'key', id: 'keyboard', actions: [{type, value}]}]});
  }

  async element(selector) {
    const found = await this.call('POST', '/element', {using: 'css selector', value: selector});
    return found[kElement];
  }

  setViewport({width, height, deviceScaleFactor}) {
    if (deviceScaleFactor !== 1) throw new Error('the WebKit driver shows the page at ratio 1 only');
    return this.call('POST', '/window/rect', {width, height});
  }

  // WebDriver hands on nothing of the page's console.
  on() {}

  async goto(url) {
    await this.call('POST', '/url', {url});
    return null;
  }

  // Runs `fn` in the page with `args`, awaiting what it returns.
  evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
          .then(done, (error) => done({tolmoError: String(error)}));`;
    return this.call('POST', '/execute/async', {script, args}).then((value) => {
      if (value?.tolmoError) throw new Error(value.tolmoError);
      return value;
    });
  }

  // What the screen shows of `clip` (in CSS pixels, which are device pixels here):
  // {width, height, rgb}.
  async clippedPicture({x, y, width, height}) {
    const shot = decodePng(Buffer.from(await this.call('GET', '/screenshot'), 'base64'));
    const rgb = Buffer.alloc(width * height * 3);
    for (let row = 0; row < height; ++row) {
      const from = ((y + row) * shot.width + x) * 3;
      shot.rgb.copy(rgb, row * width * 3, from, from + width * 3);
    }
    return {width, height, rgb};
  }

  async click(selector) {
    await this.call('POST', `/element/${await this.element(selector)}/click`, {});
  }

  async $(selector) {
    const id = await this.element(selector);
    return {uploadFile: (path) => this.call('POST', `/element/${id}/value`, {text: path})};
  }

  close() {
    return this.call('DELETE', '');
  }
}

// A WebDriver session of MiniBrowser's own on each newPage(), so that each starts afresh.
export async function launchWebKit() {
  const x = await xServer();
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`],
                       {stdio: 'ignore', env: {...process.env, DISPLAY: x.display}});
  const address = `http://127.0.0.1:${port}`;
  const capabilities = {alwaysMatch: {
    'webkitgtk:browserOptions': {binary: miniBrowser(), args: ['--automation']},
  }};
  return {
    // The driver takes a moment to listen.
    async newPage() {
      let refused = '';
      const session = await waitFor('WebKitWebDriver to start a session', async () => {
        try {
          return (await command('POST', `${address}/session`, {capabilities})).sessionId;
        } catch (error) {
          refused = error.message;
          return null;
        }
      }).catch((error) => { throw new Error(`${error.message}: ${refused}`); });
      return new WebDriverPage(address, session);
    },
    async close() {
      driver.kill();
      x.stop();
    },
  };
}
