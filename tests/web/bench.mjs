// What the page costs, in headless Chromium:
//   node bench.mjs SITE FIXTURES PEER_PAGE [SECONDS]
// - the CPU per frame shown of every process of the browser while the page animates, at
//   device pixel ratios 1, 1.25, 1.5 and 2, against the same-work page (PEER_PAGE, which
//   shades the same frames with a plain JavaScript kernel every 50 ms) and against that page
//   showing frames it shaded beforehand, a floor; each in a browser of its own, in
//   interleaved rounds (TOLMO_BENCH_ROUNDS, 5), as the median of the rounds' ratios;
// - the page's bytes, raw and gzipped;
// - the time from the start of the navigation to START being ready, and from a real click on
//   START to the first frame, the medians of ten loads;
// - how fast a chosen texture of 1 GiB that must be read whole is read, against a plain loop
//   of Blob.slice().arrayBuffer() over the same file in the same browser.
// It ends with the lines `same-work browser-RATIO R` and `floor browser-RATIO R`.
import {cpSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {launchBrowser, serve, waitFor, writeWholeTexture} from './harness.mjs';

const [site, fixtures, peerPage, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 5);
const rounds = Number(process.env.TOLMO_BENCH_ROUNDS || 5);
const ratios = [1, 1.25, 1.5, 2];

// The site and the peer page side by side, served from one folder.
const folder = mkdtempSync(join(tmpdir(), 'tolmo-bench-'));
cpSync(site, folder, {recursive: true});
cpSync(peerPage, join(folder, 'peer.html'));
cpSync(join(fixtures, 'peer.relief'), join(folder, 'peer.relief'));
const server = await serve(folder);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b), half = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
};

// Counts the frames a page puts into its canvases, and notes when the first one after a
// click was put.
function countFrames() {
  window.framesPut = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    ++window.framesPut;
    if (window.clickedAt !== undefined && window.firstFrameAt === undefined) {
      window.firstFrameAt = performance.now();
    }
    return put.apply(this, args);
  };
  document.addEventListener('click', (event) => { window.clickedAt = event.timeStamp; }, true);
}

async function cpuSeconds(browser) {
  const session = await browser.target().createCDPSession();
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return processInfo.reduce((sum, process) => sum + process.cpuTime, 0);
}

async function openPage(browser, path, ratio) {
  const page = await browser.newPage();
  await page.setViewport({width: 600, height: 500, deviceScaleFactor: ratio});
  await page.evaluateOnNewDocument(countFrames);
  await page.goto(server.url + path, {waitUntil: 'load'});
  return page;
}

const startReady = (page) => waitFor('START', () => page.evaluate(
    () => document.activeElement?.textContent === 'START' && performance.now()), 60);

// Milliseconds of CPU per frame shown, over `seconds` of animation of `path` at `ratio`.
async function cpuPerFrame(path, ratio, pressStart) {
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, path, ratio);
    if (pressStart) {
      await startReady(page);
      await page.keyboard.press('Enter');
    }
    await waitFor('the first frames', () => page.evaluate(() => window.framesPut > 5));
    const cpuBefore = await cpuSeconds(browser);
    const framesBefore = await page.evaluate(() => window.framesPut);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const cpuAfter = await cpuSeconds(browser);
    const frames = (await page.evaluate(() => window.framesPut)) - framesBefore;
    return ((cpuAfter - cpuBefore) * 1000) / frames;
  } finally {
    await browser.close();
  }
}

const results = [];
const costs = new Map(ratios.map((ratio) => [ratio, {tolmo: [], sameWork: [], floor: []}]));
for (let round = 0; round < rounds; ++round) {
  for (const ratio of ratios) {
    const tolmo = await cpuPerFrame('', ratio, true);
    const peer = await cpuPerFrame('peer.html', ratio, false);
    const floor = await cpuPerFrame('peer.html?precomputed', ratio, false);
    const cost = costs.get(ratio);
    cost.tolmo.push(tolmo);
    cost.sameWork.push(tolmo / peer);
    cost.floor.push(tolmo / floor);
  }
}
for (const [ratio, cost] of costs) {
  console.log(`ratio ${ratio}: Tolmo ${median(cost.tolmo).toFixed(3)} ms of CPU a frame; ` +
              `over the same-work page ${cost.sameWork.map((r) => r.toFixed(2)).join(', ')}; ` +
              `over the floor ${cost.floor.map((r) => r.toFixed(2)).join(', ')}`);
  results.push(`same-work browser-${ratio} ${median(cost.sameWork).toFixed(3)}`,
               `floor browser-${ratio} ${median(cost.floor).toFixed(3)}`);
}

// What a visitor downloads: the page's files as they are, and gzipped as a server sends them.
let raw = 0, gzipped = 0;
for (const file of ['index.html', 'tolmo.js', 'tolmo.wasm']) {
  const bytes = readFileSync(join(site, file));
  raw += bytes.length;
  gzipped += gzipSync(bytes, {level: 9}).length;
}
console.log(`The page: ${raw} bytes, ${gzipped} gzipped`);

// From the start of the navigation to START ready for a key, and from a real click on START
// to the first frame; each load in a fresh page without the cache.
{
  const browser = await launchBrowser();
  const ready = [], firstFrame = [];
  for (let load = 0; load < 10; ++load) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(countFrames);
    await page.goto(server.url, {waitUntil: 'load'});
    ready.push(await startReady(page));
    await page.click('#tolmo button');
    firstFrame.push(await waitFor('the first frame', () => page.evaluate(
        () => window.firstFrameAt !== undefined && window.firstFrameAt - window.clickedAt)));
    await page.close();
  }
  await browser.close();
  console.log(`START ready ${median(ready).toFixed(0)} ms after the navigation started ` +
              `(slowest ${Math.max(...ready).toFixed(0)} ms); the first frame ` +
              `${median(firstFrame).toFixed(0)} ms after a click on START ` +
              `(slowest ${Math.max(...firstFrame).toFixed(0)} ms); medians of ten loads`);
}

// A texture of 1 GiB that must be read whole.
{
  const file = join(folder, 'whole.bmp'), size = 2 ** 30;
  writeWholeTexture(file, size);

  const browser = await launchBrowser();
  const page = await openPage(browser, '', 1);
  await startReady(page);
  const chooser = await page.$('#texture-file');
  // The plain loop reads the same file, chosen in an input of its own.
  await page.evaluate(() => {
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'plain-file';
    document.body.append(input);
  });
  await (await page.$('#plain-file')).uploadFile(file);
  const tolmo = [], plain = [];
  for (let run = 0; run < 3; ++run) {
    await chooser.uploadFile(file);
    await waitFor('the texture', () => page.evaluate(
        () => /is the texture now/.test(document.getElementById('texture-status').textContent)));
    const started = await page.evaluate(() => {
      window.framesPut = 0;
      return performance.now();
    });
    await page.keyboard.press('Enter');
    const shown = await waitFor('the first frame of the texture', () => page.evaluate(
        () => window.framesPut > 0 && performance.now()), 600);
    tolmo.push(shown - started);
    await page.keyboard.press('Escape');
    plain.push(await page.evaluate(async () => {
      const blob = document.getElementById('plain-file').files[0];
      const part = 16 * 2 ** 20, begin = performance.now();
      for (let at = 0; at < blob.size; at += part) await blob.slice(at, at + part).arrayBuffer();
      return performance.now() - begin;
    }));
  }
  await browser.close();
  rmSync(file, {force: true});
  const mb = (ms) => (size / 1e6 / (ms / 1000)).toFixed(0);
  console.log(`A texture of 1 GiB read whole: START to its first frame ` +
              `${(median(tolmo) / 1000).toFixed(2)} s (${mb(median(tolmo))} MB/s), a plain loop ` +
              `of 16 MiB slices ${(median(plain) / 1000).toFixed(2)} s ` +
              `(${mb(median(plain))} MB/s): ${(median(plain) / median(tolmo)).toFixed(2)} of ` +
              `the plain loop's speed; medians of three`);
}

server.stop();
rmSync(folder, {recursive: true, force: true});
for (const line of results) console.log(line);
