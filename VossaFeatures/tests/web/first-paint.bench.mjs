// How soon a blocked tab shows the pause page: from navigation to the first frame that paints the
// picker (the page's "picker" performance mark), over 20 loads from the fixture server in headless
// Chromium; prints each figure's median (target under 300 ms). Run by scripts/bench, or by hand
// with the environment harness.mjs names.

import { config, launch, startFixture } from './harness.mjs';

const loads = 20;
const fixture = await startFixture();
const browser = await launch(fixture);
try {
  const name = 'bench';
  await fetch(`${fixture.base}/fixture/page?name=${name}`, { method: 'POST', body: JSON.stringify(config(fixture)) });
  const context = await browser.newContext({ viewport: { width: 800, height: 640 } });
  const page = await context.newPage();
  const marks = [];
  const paints = [];
  for (let i = 0; i < loads; i += 1) {
    await page.goto(`${fixture.base}/pause?page=${name}&load=${i}`);
    const [mark, paint] = await page.evaluate(async () => {
      while (performance.getEntriesByName('picker').length === 0) await new Promise((r) => setTimeout(r, 5));
      const fcp = performance.getEntriesByName('first-contentful-paint')[0];
      return [performance.getEntriesByName('picker')[0].startTime, fcp ? fcp.startTime : NaN];
    });
    marks.push(mark);
    paints.push(paint);
  }
  const median = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    return (sorted[(sorted.length - 1) >> 1] + sorted[sorted.length >> 1]) / 2;
  };
  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`TabPageFirstPaint: ${loads} loads, navigation to the picker's frame: median ${ms(median(marks))} ` +
              `(min ${ms(Math.min(...marks))}, max ${ms(Math.max(...marks))}); first contentful paint: median ` +
              `${ms(median(paints))} (target under 300 ms)`);
  await context.close();
} finally {
  await browser.close();
  await fixture.stop();
}
