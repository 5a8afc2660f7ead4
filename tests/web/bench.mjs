// What the page costs, in headless Chromium:
//   node bench.mjs SITE FIXTURES [SECONDS]
// - the CPU per frame shown of every process of the browser while the page animates, against
//   a minimal page that shows the same precomputed frames with putImageData every 50 ms, in
//   alternating rounds of their own browsers (TOLMO_BENCH_ROUNDS, 5), as the median of the
//   rounds' ratios;
// - the time from loading the page to START being ready, the median of ten loads;
// - what the page transfers, file by file.
import {cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchBrowser, serve, waitFor} from './harness.mjs';

const [site, fixtures, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 5);
const rounds = Number(process.env.TOLMO_BENCH_ROUNDS || 5);

// The site and the minimal page side by side, served from one folder.
const folder = mkdtempSync(join(tmpdir(), 'tolmo-bench-'));
cpSync(site, folder, {recursive: true});
cpSync(fileURLToPath(new URL('minimal.html', import.meta.url)), join(folder, 'minimal.html'));
cpSync(join(fixtures, 'sample.frames'), join(folder, 'sample.frames'));
const server = await serve(folder);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Counts the frames a page puts into its canvases.
function countFrames() {
  window.framesPut = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++window.framesPut;
    return put.apply(this, args);
  };
}

async function cpuSeconds(browser) {
  const session = await browser.target().createCDPSession();
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return processInfo.reduce((sum, process) => sum + process.cpuTime, 0);
}

// Milliseconds of CPU per frame shown, over `seconds` of animation of `path`.
async function cpuPerFrame(path, start) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 600, height: 500, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(countFrames);
    await page.goto(server.url + path, {waitUntil: 'load'});
    await start(page);
    await waitFor('the first frames', () => page.evaluate(() => window.framesPut > 2));
    const cpuBefore = await cpuSeconds(browser);
    const framesBefore = await page.evaluate(() => window.framesPut);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const cpuAfter = await cpuSeconds(browser);
    const framesAfter = await page.evaluate(() => window.framesPut);
    return {perFrame: ((cpuAfter - cpuBefore) * 1000) / (framesAfter - framesBefore),
            fps: (framesAfter - framesBefore) / seconds};
  } finally {
    await browser.close();
  }
}

const startTolmo = async (page) => {
  await waitFor('START', () => page.evaluate(() => document.activeElement?.textContent === 'START'));
  await page.keyboard.press('Enter');
};
const ours = [], minimal = [], fps = [];
for (let round = 0; round < rounds; ++round) {
  const tolmo = await cpuPerFrame('', startTolmo);
  ours.push(tolmo.perFrame);
  fps.push(tolmo.fps);
  minimal.push((await cpuPerFrame('minimal.html', async () => {})).perFrame);
}
const ratios = ours.map((o, i) => o / minimal[i]);
console.log(`CPU per frame: Tolmo ${median(ours).toFixed(3)} ms (${median(fps).toFixed(2)} ` +
            `frames a second), the minimal page ${median(minimal).toFixed(3)} ms: ` +
            `${median(ratios).toFixed(2)} x, the median of the rounds' ratios ` +
            `(${ratios.map((r) => r.toFixed(2)).join(', ')})`);

// From the start of the navigation to START having the focus, ready for a key.
const browser = await launchBrowser();
const page = await browser.newPage();
await page.setCacheEnabled(false);
await page.evaluateOnNewDocument(() => {
  document.addEventListener('focusin', (event) => {
    if (event.target.textContent === 'START' && !window.startReady) {
      window.startReady = performance.now();
    }
  });
});
const ready = [];
const transferred = new Map();
page.on('response', async (response) => {
  const body = await response.buffer().catch(() => Buffer.alloc(0));
  transferred.set(new URL(response.url()).pathname, body.length);
});
for (let load = 0; load < 10; ++load) {
  await page.goto(server.url, {waitUntil: 'load'});
  ready.push(await waitFor('START', () => page.evaluate(() => window.startReady), 60));
}
await browser.close();
console.log(`START ready: ${median(ready).toFixed(0)} ms after the page was asked for ` +
            `(median of ten loads; the slowest ${Math.max(...ready).toFixed(0)} ms)`);
const total = [...transferred.values()].reduce((a, b) => a + b, 0);
console.log(`Transferred: ${total} bytes (${(total / 1024).toFixed(1)} KiB) in ` +
            `${transferred.size} files: ` +
            [...transferred].map(([name, size]) => `${name} ${size}`).join(', '));
server.stop();
rmSync(folder, {recursive: true, force: true});
