/** A loosely typed object from the service; every field is optional and checked before use. */
export type Loose = Record<string, unknown>;
