// The colour an edge of the evolution graph is drawn in: its monster's colour a little more
// saturated, the colour matrix of CSS `saturate(1.2)` (in sRGB, as WebKit applies that filter)
// written as a relative colour, so the renderer works it out once per stroke. The graph drew its
// edges through that filter instead, and a filter paints everything under it into a buffer as
// large as its box: a tree of a thousand members spans tens of thousands of pixels, whose buffer
// took gigabytes and seconds to paint, or was too large to be painted at all and left the edges
// out. The colour may be any CSS colour, a variable of the theme included.

const saturated = [
  'calc(1.1574 * r - 0.143 * g - 0.0144 * b)',
  'calc(-0.0426 * r + 1.057 * g - 0.0144 * b)',
  'calc(-0.0426 * r - 0.143 * g + 1.1856 * b)'
].join(' ');

export function edgeInk(color: string): string {
  return `rgb(from ${color} ${saturated})`;
}
