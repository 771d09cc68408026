// Attributes of every text input of the program: roster names and ids are not prose, so the web
// view must not correct, capitalise, spell-check or offer to fill them, nor may password managers.
export const plainInputAttributes = {
  autocomplete: 'off',
  autocapitalize: 'off',
  autocorrect: 'off',
  spellcheck: 'false',
  'data-1p-ignore': '',
  'data-lpignore': 'true'
} as const;
