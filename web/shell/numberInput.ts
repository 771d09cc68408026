export interface NumberBounds {
  min: number;
  max: number;
  nullable: boolean;
}

/** The field's text for a value: its decimal form, empty for null. */
export function numberText(value: number | null): string {
  return value === null ? '' : String(value);
}

/**
 * Reads what the user has typed so far. A number above `max` snaps to `max` at once. A number
 * below `min` stays on screen while typing (the "1" on the way to "10" in a field of 3 to 12)
 * and the value takes `min`; the field shows `numberText` of the value once it is left.
 */
export function readTypedNumber(
  text: string,
  bounds: NumberBounds
): { value: number | null; text: string } {
  const parsed = Number.parseInt(text, 10);
  if (Number.isNaN(parsed)) return { value: bounds.nullable ? null : bounds.min, text: '' };
  if (parsed > bounds.max) return { value: bounds.max, text: numberText(bounds.max) };
  if (parsed < bounds.min) return { value: bounds.min, text: numberText(parsed) };
  return { value: parsed, text: numberText(parsed) };
}
