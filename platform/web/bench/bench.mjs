// What the page costs, in headless Chromium and Firefox:
//   node bench.mjs SITE FIXTURES PEER_PAGE [SECONDS, 12 by default]
// - the CPU per frame shown of every process of the browser while the page animates, in
//   Chromium at device pixel ratios 1, 1.25, 1.5 and 2 and in Firefox at 1 and 2, against the
//   same-work page (PEER_PAGE, which shades the same frames with a plain JavaScript kernel
//   every 50 ms) and against that page showing frames it shaded beforehand, a floor: the
//   three one after another in one browser, a new one for each round (TOLMO_BENCH_ROUNDS, 5),
//   as the median of the rounds' ratios;
// and in Chromium:
// - the time from the start of the navigation to START being ready, and from a real click on
//   START to the first frame, the medians of ten loads;
// - how fast a chosen texture of 1 GiB that must be read whole is read, against a plain loop
//   of Blob.slice().arrayBuffer() over the same file in the same browser.
// It ends with the lines `same-work browser-RATIO R` and `floor browser-RATIO R` for Chromium,
// and `same-work firefox-RATIO R` and `floor firefox-RATIO R`.
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {browserProcesses, chooseTextureFile, launchBrowser, noteFramesPut, serve, setViewport,
        waitFor, writeWholeTexture}
  from '../tests/harness.mjs';

const [site, fixtures, peerPage, secondsText] = process.argv.slice(2);
// Long enough that /proc's ticks of 10 ms, for each of the browser's processes, round off little.
const seconds = Number(secondsText || 12);
const rounds = Number(process.env.TOLMO_BENCH_ROUNDS || 5);
// Each browser, the name its lines go by, and the ratios it is measured at.
const browsers = [{name: 'chromium', line: 'browser', ratios: [1, 1.25, 1.5, 2]},
                  {name: 'firefox', line: 'firefox', ratios: [1, 2]}];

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

// The page notes the time of a click, as noteFramesPut does the frames' (window.framesPut).
function noteClicks() {
  document.addEventListener('click', (event) => { window.clickedAt = event.timeStamp; }, true);
}

// The CPU time, in clock ticks, of the browser's process and each of its descendants, by
// process, as /proc has it: the ticks count the threads that have ended too.
const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
function cpuTicks(browser) {
  return new Map([...browserProcesses(browser)].map(
      ([pid, fields]) => [pid, Number(fields[10]) + Number(fields[11])]));  // utime + stime
}
// The seconds of CPU the browser's processes took from `before` to `after`: a process that
// ended in between counts for nothing, one that began for all it took.
function cpuSecondsBetween(before, after) {
  let sum = 0;
  for (const [pid, count] of after) sum += count - (before.get(pid) ?? 0);
  return sum / ticksPerSecond;
}

async function openPage(browser, path, ratio) {
  const page = await browser.newPage();
  await setViewport(page, {width: 600, height: 500, deviceScaleFactor: ratio});
  await page.evaluateOnNewDocument(noteFramesPut);
  await page.goto(server.url + path, {waitUntil: 'load'});
  return page;
}

const startReady = (page) => waitFor('START', () => page.evaluate(
    () => document.activeElement?.textContent === 'START' && performance.now()), 60);

// Milliseconds of CPU per frame shown, over `seconds` of animation of `path` at `ratio`, in a
// page of its own in `browser`, closed afterwards.
async function cpuPerFrame(browser, path, ratio, pressStart) {
  const page = await openPage(browser, path, ratio);
  try {
    if (pressStart) {
      await startReady(page);
      await page.keyboard.press('Enter');
    }
    await waitFor('the first frames', () => page.evaluate(() => window.framesPut.length > 20), 60);
    const cpuBefore = cpuTicks(browser);
    const framesBefore = await page.evaluate(() => window.framesPut.length);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const cpuAfter = cpuTicks(browser);
    const frames = (await page.evaluate(() => window.framesPut.length)) - framesBefore;
    return (cpuSecondsBetween(cpuBefore, cpuAfter) * 1000) / frames;
  } finally {
    await page.close();
  }
}

// In each round, for each browser and ratio, one browser measures the three pages one after
// another, once its own start-up work has died down, in an order that turns with each round.
const pages = [{key: 'tolmo', path: '', pressStart: true}, {key: 'peer', path: 'peer.html'},
               {key: 'floor', path: 'peer.html?precomputed'}];
const results = [];
const costs = browsers.flatMap(({name, line, ratios}) => ratios.map(
    (ratio) => ({name, line, ratio, tolmo: [], peer: [], sameWork: [], floor: []})));
for (let round = 0; round < rounds; ++round) {
  for (const cost of costs) {
    const browser = await launchBrowser(cost.name);
    const perFrame = {};
    try {
      await new Promise((resolve) => setTimeout(resolve, 3000));
      for (let k = 0; k < pages.length; ++k) {
        const {key, path, pressStart} = pages[(k + round) % pages.length];
        perFrame[key] = await cpuPerFrame(browser, path, cost.ratio, pressStart);
      }
    } finally {
      await browser.close();
    }
    cost.tolmo.push(perFrame.tolmo);
    cost.peer.push(perFrame.peer);
    cost.sameWork.push(perFrame.tolmo / perFrame.peer);
    cost.floor.push(perFrame.tolmo / perFrame.floor);
  }
}
for (const cost of costs) {
  console.log(`${cost.name} at ratio ${cost.ratio}: Tolmo ${median(cost.tolmo).toFixed(3)} ms ` +
              `of CPU a frame, the same-work page ${median(cost.peer).toFixed(3)} ms; Tolmo ` +
              `over the same-work page ${cost.sameWork.map((r) => r.toFixed(2)).join(', ')}; ` +
              `over the floor ${cost.floor.map((r) => r.toFixed(2)).join(', ')}`);
  results.push(`same-work ${cost.line}-${cost.ratio} ${median(cost.sameWork).toFixed(3)}`,
               `floor ${cost.line}-${cost.ratio} ${median(cost.floor).toFixed(3)}`);
}

// From the start of the navigation to START ready for a key, and from a real click on START
// to the first frame; each load in a fresh page without the cache.
{
  const browser = await launchBrowser();
  const ready = [], firstFrame = [];
  for (let load = 0; load < 10; ++load) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(noteFramesPut);
    await page.evaluateOnNewDocument(noteClicks);
    await page.goto(server.url, {waitUntil: 'load'});
    ready.push(await startReady(page));
    await page.click('#tolmo button');
    firstFrame.push(await waitFor('the first frame', () => page.evaluate(
        () => window.clickedAt !== undefined &&
              window.framesPut.find((time) => time >= window.clickedAt) - window.clickedAt)));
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
    await chooseTextureFile(page, file);
    const started = await page.evaluate(() => {
      window.framesPut = [];
      return performance.now();
    });
    await page.keyboard.press('Enter');
    const shown = await waitFor('the first frame of the texture', () => page.evaluate(
        () => window.framesPut.length > 0 && performance.now()), 600);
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
