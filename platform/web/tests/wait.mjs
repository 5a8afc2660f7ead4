// Waiting, for the browser tests, the benchmark and the WebKit driver alike: for a condition,
// and for a process to say it is ready.
import {spawn} from 'node:child_process';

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

// Starts a process and resolves to {child, said} once `ready(what it has said so far)` is
// true; fails if it ends first. What it says after that is not kept.
export function started(command, args, options, ready, what) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, options);
    let said = '', done = false;
    const listen = (chunk) => {
      if (done) return;
      said += chunk;
      if (ready(said)) {
        done = true;
        resolve({child, said});
      }
    };
    for (const stream of child.stdio) stream?.on('data', listen);
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`${what} ended (${code}): ${said}`)));
  });
}
