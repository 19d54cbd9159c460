// Reads a PNG screenshot back, decoded by the browser in a blank page of its own: how many colours it
// has, and the pixels of a column (small answers only; the whole picture stays in the page).
'use strict';
const fs = require('node:fs');

async function readPixels(game, file, columns = [0.5]) {
  const page = await game.context.newPage();
  try {
    const data = fs.readFileSync(file).toString('base64');
    return await page.evaluate(async ({ b64, fractions }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, img.width, img.height).data;
      const colours = new Set();
      for (let i = 0; i < px.length; i += 4 * 7) colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      const column = (f) => {
        const x = Math.min(img.width - 1, Math.floor(f * img.width));
        const out = [];
        for (let y = 0; y < img.height; ++y) { const i = (y * img.width + x) * 4; out.push([px[i], px[i + 1], px[i + 2]]); }
        return out;
      };
      return { width: img.width, height: img.height, distinctColours: colours.size, columns: fractions.map(column) };
    }, { b64: data, fractions: columns });
  } finally {
    await page.close();
  }
}

// Each channel within `tolerance` (0..255).
function closeTo(px, rgb, tolerance) {
  return px.every((v, i) => Math.abs(v - rgb[i]) <= tolerance);
}

module.exports = { readPixels, closeTo };
