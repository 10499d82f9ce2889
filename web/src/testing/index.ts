export * from './fixtures';
export * from './renderWithApp';
